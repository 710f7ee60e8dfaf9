// What a calculator file is, read from its bytes alone: the family of its
// signature, whether it is intact, what it holds and the ending link
// software gives its name (how the calculator spells names is names.h's).
// The renamer itself relies on none of this; the browser page tells a
// student what a file is before it is renamed.
#ifndef ZIRADA_INSPECT_H
#define ZIRADA_INSPECT_H

#include "format.h"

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
	// The entries read whole, in order, as far as they could be read;
	// none of a backup.
	std::vector<Entry> entries;
};

Inspection inspect(const unsigned char* bytes, std::size_t n);

// Whether a file is a variable file that inspect finds intact.
inline bool
intact(const Inspection& file)
{
	return file.family == Family::variable && file.damage == Damage::none;
}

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

#endif
