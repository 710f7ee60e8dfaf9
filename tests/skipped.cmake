# Says after ctest's summary why each skipped test was skipped, in the
# test's own words, which ctest keeps in its log but does not print.
# CTestCustom.cmake (from CTestCustom.cmake.in) runs it after the tests:
#   cmake -DLOGS=BUILD/Testing/Temporary -P tests/skipped.cmake
# A GoogleTest case gives its reason between "Skipped" and "[  SKIPPED ]";
# a script's test prints a line "SKIPPED: reason" and exits 77.
# ctest writes the run's log as LastTest.log.tmp, and gives it its name
# only after this has run; ctest -T names it for the time.
file(GLOB logs "${LOGS}/LastTest.log.tmp" "${LOGS}/LastTest_*.log.tmp")
if(NOT logs)
	return()
endif()
# The latest, should an earlier run have left one.
set(log "")
foreach(candidate ${logs})
	if(NOT log OR "${candidate}" IS_NEWER_THAN "${log}")
		set(log "${candidate}")
	endif()
endforeach()
# One list element a line: a list splits at ";" and keeps brackets
# together, so neither may stay.
file(READ "${log}" text)
string(REPLACE ";" "," text "${text}")
string(REPLACE "[" "<" text "${text}")
string(REPLACE "]" ">" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(said "")
set(test "")
set(reason "")
set(gathering OFF)
foreach(line IN LISTS lines)
	if(line MATCHES "^[0-9]+/[0-9]+ Test: (.*)$")
		set(test "${CMAKE_MATCH_1}")
	elseif(line MATCHES ": Skipped$")
		set(gathering ON)
		set(reason "")
	elseif(line MATCHES "^<  SKIPPED > [^ ]+ \\(")
		set(gathering OFF)
		string(STRIP "${reason}" reason)
		string(APPEND said "  ${test}: ${reason}\n")
	elseif(gathering)
		string(APPEND reason " ${line}")
	elseif(line MATCHES "^SKIPPED: (.*)$")
		string(APPEND said "  ${test}: ${CMAKE_MATCH_1}\n")
	endif()
endforeach()
if(said)
	message("Why the skipped tests were skipped:\n${said}")
endif()
