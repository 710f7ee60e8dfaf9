# Writes the page as one file: the shell with its own texts put in from
# the English words and the release's version, the menu of its languages
# from the catalogues beside the English one, then its styles, the
# program's loader and its WebAssembly (packed by pack.mjs), the English
# words for the page's scripts, the other languages' words (packed too)
# and the page's script (its modules joined by bundle.mjs), put in place
# of their markers.
#   cmake -DSHELL=... -DSTYLE=... -DSCRIPT=... -DPROGRAM=... -DWASM=... -DWORDS=... -DLANGUAGES=... -DNOTICES=... -DOUT=... -DVERSION=... -P inline.cmake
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

# The languages are the catalogues there are: English first, then the
# others by their names, each named in itself.
get_filename_component(folder ${WORDS} DIRECTORY)
file(GLOB catalogues ${folder}/*.json)
set(others "")
foreach(catalogue ${catalogues})
	file(READ ${catalogue} text)
	string(JSON lang GET "${text}" lang)
	string(JSON name GET "${text}" name)
	set(option "<option value=\"${lang}\" lang=\"${lang}\">${name}</option>")
	if(lang STREQUAL "en")
		set(english "${option}")
	else()
		list(APPEND others "${name}|${option}")
	endif()
endforeach()
list(SORT others)
list(TRANSFORM others REPLACE "^[^|]*\\|" "")
list(PREPEND others "${english}")
list(JOIN others "\n" options)
string(REPLACE "@OPTIONS@" "${options}" html "${html}")

# Inside <script> or <style>, "</s" would end the element early.
function(inline marker path)
	file(READ ${path} text)
	# The script's copy of the English words needs not the shell's, which
	# the shell itself holds; and JSON holds no raw line breaks or tabs
	# inside its strings: its own are layout, which the page need not
	# carry either.
	if(marker STREQUAL "WORDS")
		string(JSON text REMOVE "${text}" shell)
		string(REGEX REPLACE "\n[ \t]*" "" text "${text}")
	endif()
	string(TOLOWER "${text}" lower)
	string(FIND "${lower}" "</s" at)
	if(NOT at EQUAL -1)
		message(FATAL_ERROR "${path} holds \"</s\", which would end its element")
	endif()
	string(REPLACE "/*@${marker}@*/" "${text}" html "${html}")
	set(html "${html}" PARENT_SCOPE)
endfunction()

# The script first: the program, the words or the styles might hold a
# marker's spelling.
foreach(part SCRIPT STYLE PROGRAM WASM WORDS LANGUAGES)
	inline(${part} ${${part}})
endforeach()
# The notices of the code from elsewhere, as text in the footer.
file(READ ${NOTICES} notices)
string(REPLACE "&" "&amp;" notices "${notices}")
string(REPLACE "<" "&lt;" notices "${notices}")
string(REPLACE ">" "&gt;" notices "${notices}")
string(STRIP "${notices}" notices)
string(REPLACE "@NOTICES@" "${notices}" html "${html}")
# Last, since the words name the version too, in the shell and in the
# script's copy of them.
string(REPLACE "@VERSION@" "${VERSION}" html "${html}")
file(WRITE ${OUT} "${html}")
