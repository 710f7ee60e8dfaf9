# Writes the page as one file: the shell with its own texts put in from
# the English words and the release's version, then its styles, the
# program, the English words for the page's script, the other languages'
# words (packed by pack.mjs), the script that words the page in them
# (LANGUAGESCRIPT) and the page's script put in place of their markers.
#   cmake -DSHELL=... -DSTYLE=... -DPROGRAM=... -DWORDS=... -DLANGUAGES=... -DLANGUAGESCRIPT=... -DPAGE=... -DOUT=... -DVERSION=... -P inline.cmake
cmake_minimum_required(VERSION 3.20)
file(READ ${SHELL} html)

# The shell's texts, each @@key@@, are the words' "shell".
file(READ ${WORDS} words)
string(JSON count LENGTH "${words}" shell)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
	string(JSON key MEMBER "${words}" shell ${i})
	string(JSON text GET "${words}" shell ${key})
	string(REPLACE "@@${key}@@" "${text}" html "${html}")
endforeach()
string(REGEX MATCH "@@[a-z0-9]*@@" left "${html}")
if(left)
	message(FATAL_ERROR "${SHELL} holds ${left}, which ${WORDS} does not word")
endif()

foreach(part STYLE PROGRAM WORDS LANGUAGES LANGUAGESCRIPT PAGE)
	file(READ ${${part}} text)
	# JSON holds no raw line breaks or tabs inside its strings: its own
	# are layout, which the page need not carry.
	if(part STREQUAL "WORDS")
		string(REGEX REPLACE "\n\t*" "" text "${text}")
	endif()
	# Inside <script> or <style>, this would end the element early.
	string(TOLOWER "${text}" lower)
	string(FIND "${lower}" "</s" at)
	if(NOT at EQUAL -1)
		message(FATAL_ERROR "${${part}} holds \"</s\", which would end its element")
	endif()
	string(REPLACE "/*@${part}@*/" "${text}" html "${html}")
endforeach()
# Last, since the words name the version too, in the shell and in the
# script's copy of them.
string(REPLACE "@VERSION@" "${VERSION}" html "${html}")
file(WRITE ${OUT} "${html}")
