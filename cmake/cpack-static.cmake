# Read by cpack before it packages anything. A zirada linked against the
# shared C library needs that library's version or newer, so it would not
# start on many of the systems zirada.tar.gz is for.
if(NOT CPACK_ZIRADA_STATIC)
	message(FATAL_ERROR
		"zirada is not linked statically, so the package would not run on "
		"older Linux systems. Configure with -DZIRADA_STATIC=ON on a system "
		"with a static C library (Debian: libc6-dev) and build again.")
endif()
