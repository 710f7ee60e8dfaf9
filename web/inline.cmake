# Writes the page as one file: the shell with the release's version and its
# styles, the program and the page's script put in place of their markers.
#   cmake -DSHELL=... -DSTYLE=... -DPAGE=... -DPROGRAM=... -DOUT=... -DVERSION=... -P inline.cmake
cmake_minimum_required(VERSION 3.20)
file(READ ${SHELL} html)
string(REPLACE "@VERSION@" "${VERSION}" html "${html}")
foreach(part STYLE PROGRAM PAGE)
	file(READ ${${part}} text)
	# Inside <script> or <style>, this would end the element early.
	string(TOLOWER "${text}" lower)
	string(FIND "${lower}" "</s" at)
	if(NOT at EQUAL -1)
		message(FATAL_ERROR "${${part}} holds \"</s\", which would end its element")
	endif()
	string(REPLACE "/*@${part}@*/" "${text}" html "${html}")
endforeach()
file(WRITE ${OUT} "${html}")
