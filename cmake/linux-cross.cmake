# What the ARM toolchain files share: Debian's cross compiler for the
# triplet they set, its libraries, and qemu-user to run the tests.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${ZIRADA_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${ZIRADA_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ZIRADA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu-user runs the tests, which are linked against the target's shared
# libraries in the cross compiler's folder; the program itself is static.
find_program(QEMU NAMES ${ZIRADA_QEMU}-static ${ZIRADA_QEMU})
if(QEMU)
	set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU} -L /usr/${ZIRADA_TRIPLET})
endif()
