// What a calculator file is, read from its bytes alone: the family of its
// signature, whether it is intact, what it holds, and the name of its
// first variable as the calculator spells it. The renamer itself relies on
// none of this; the browser page tells a student what a file is before it
// is renamed.
#ifndef ZIRADA_INSPECT_H
#define ZIRADA_INSPECT_H

#include <cstddef>
#include <string>
#include <vector>

enum class Family {
	variable,  // a variable file of the TI-83 family (TI-73 to TI-84 Plus
	           // CE)
	flash,     // **TIFL**: an application, operating system or certificate
	othercalc, // a file of another calculator: TI-85, TI-86, TI-89, TI-92
	unknown,   // not a calculator file at all
};

enum class Damage {
	none,
	tooshort,    // shorter than a header, an entry's start, its name field
	             // and a checksum: too short to rename
	novariables, // a whole data section that holds no variable at all
	length,      // the data length at 53 is not the file's size less 57
	entries,     // the entries do not fill the data section exactly
	checksum,    // the stored checksum is not the sum of the data section
};

// Everything here answers in codes, never in sentences: the page words
// them in the reader's language.
struct Inspection {
	Family family;
	// What the file is, as a code: for a variable file the calculator
	// whose signature it has ("ti83", "ti83plus"); for a flash file what
	// it holds ("app", "os"); the other calculator ("ti86", "voyage200");
	// for a file of no calculator what its first bytes show ("empty",
	// "zip", "png", "jpeg", "gif", "pdf", "text"); or "".
	const char* what;
	Damage damage;         // of a variable file; none for the others
	int type;              // the first variable's type byte; -1 if none
	int count;             // variables in the data section, as far as read
	unsigned char name[8]; // the first variable's name field
};

Inspection inspect(const unsigned char* bytes, std::size_t n);

// The type byte of a backup of a calculator's memory, which holds no
// variable's name.
constexpr int backuptype = 0x13;

// One variable's entry in the data section: where it lies in the file, from
// its header's length to the end of its data, where its data starts (after
// the data's length, given a second time), and its type and name field.
struct Entry {
	std::size_t at;
	std::size_t size;
	std::size_t data;
	int type;
	unsigned char name[8];
};

// The entries of a variable file that inspect finds intact, in order (a
// group's variables); of any other file, a backup included, none.
std::vector<Entry> entries(const unsigned char* bytes, std::size_t n);

// The ending that link software gives the name of a file of one variable
// of type whose data (as that file holds it, its length first for most
// types) is size bytes, in the family of the file that bytes begin: ".8xv"
// for an application variable of a TI-83 Plus file, ".83p" for a program
// of a TI-83 one, ".8ci" for a colour picture; empty where the type has
// none there.
std::string extension(
    const unsigned char* bytes, std::size_t n, int type, std::size_t size);

// The ending that link software gives the n bytes at bytes: that of its
// one variable, or a group's (".8xg") for a file of many.
std::string ending(const unsigned char* bytes, std::size_t n);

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
