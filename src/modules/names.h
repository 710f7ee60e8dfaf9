// How a calculator names its variables: what each type is, which names it
// takes, how it shows a name field, and the field for a typed name. Like
// inspect.h, it answers in codes, never in sentences: the page words them
// in the reader's language.
#ifndef ZIRADA_NAMES_H
#define ZIRADA_NAMES_H

#include <cstddef>
#include <string>

// What a variable of type is, as a code ("program", "picture", "image",
// "backup", "variable" for a type of no other), and which names it takes,
// as a code: "program" for programs and protected programs, "number",
// "list", "picture", "window" (the one name Window), "any" (1 to 8
// characters), "none" (a backup), ...
const char* kindname(int type);
const char* namerule(int type);

// The name field of a variable of type as the calculator shows it, in
// UTF-8: "θETA", "Str1", "ʟABC", "[B]", "Y1", "X1T", "Window". Bytes that
// no spelling covers are shown as \xHH. A calculator set to language (a
// code: "fr") may spell some names its own way ("Img1" for Pic1); any
// language it does not know, "" among them, spells them in English.
std::string shownname(
    int type, const unsigned char field[8], const std::string& language = "");

// How a typed name fits a variable of type.
enum class Fit {
	exact, // a name this type can have, in the calculator's spelling
	wrong, // a name this type cannot have ("MYPIC" for a picture, "9LIVES"
	       // for a program)
	fixed, // the type's one name cannot change (Window, RclWindw, TblSet)
	none,  // the type holds no name (a backup)
};

// Why a name is wrong.
enum class Flaw {
	none,
	empty,     // nothing but spaces
	space,     // a space inside the name
	digit,     // a digit first
	character, // a character the type's names cannot hold
	rule,      // not one of the names the type has ("Pic11", "AB" for a
	           // number)
};

struct Naming {
	Fit fit;
	Flaw flaw;
	// Where in the typed UTF-8 the character that makes it wrong starts,
	// and its length in bytes; 0 and 0 for a flaw of no one character.
	std::size_t at, length;
	// How many bytes of the field the name fills: a token's two ("Pic3"
	// 60 02, "L₁" 5D 00), a named list's 5D and letters.
	std::size_t held;
};

// Fills field with the 8 bytes for name, typed in UTF-8 the calculator's
// way, and tells how it fits type. Spaces at either end are left out. A
// name of the type's own spelling gives that type's bytes ("Str0" AA 09,
// "L2" or "L₂" 5D 01); any other gives its own bytes, θ as the
// calculator's 5B, cut to 8 and padded with zeros. A program's name is
// judged as cut. The spellings of language are taken beside the English
// ones ("Img1" and "Pic1" are both 60 00 in "fr").
Naming namefield(int type, const std::string& name, unsigned char field[8],
    const std::string& language = "");

#endif
