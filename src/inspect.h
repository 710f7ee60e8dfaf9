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
	tooshort, // shorter than a header, one entry and a checksum
	length,   // the data length at 53 is not the file's size less 57
	entries,  // the entries do not fill the data section exactly
	checksum, // the stored checksum is not the sum of the data section
};

struct Inspection {
	Family family;
	const char* what; // "TI-83 Plus", "a flash application", ...; or ""
	Damage damage;    // of a variable file; none for the others
	int type;         // the first variable's type byte; -1 if none
	int count;        // variables in the data section, as far as read
	unsigned char name[8]; // the first variable's name field
};

Inspection inspect(const unsigned char* bytes, std::size_t n);

// One variable's entry in the data section: where it lies in the file, from
// its header's length to the end of its data, and its type and name field.
struct Entry {
	std::size_t at;
	std::size_t size;
	int type;
	unsigned char name[8];
};

// The entries of a variable file that inspect finds intact, in order (a
// group's variables); of any other file, none.
std::vector<Entry> entries(const unsigned char* bytes, std::size_t n);

// The ending that link software gives the name of a file of one variable
// of type, in the family of the file that bytes begin: ".8xv" for an
// application variable of a TI-83 Plus file, ".83p" for a program of a
// TI-83 one; empty where the type has none there.
std::string extension(const unsigned char* bytes, std::size_t n, int type);

// What a variable of type is, in a few words ("a picture"), and what its
// names are, as a sentence ("A picture is named Pic1 to Pic9 or Pic0.").
const char* kindname(int type);
const char* namesof(int type);

// The name field of a variable of type as the calculator shows it, in
// UTF-8: "θETA", "Str1", "ʟABC", "[B]", "Y1", "X1T", "Window". Bytes that
// no spelling covers are shown as \xHH.
std::string shownname(int type, const unsigned char field[8]);

// How a typed name fits a variable of type.
enum class Fit {
	exact, // the calculator's own spelling of a name of this type
	loose, // a program's or application variable's name with characters
	       // the calculator does not offer, which it still takes
	wrong, // a name this type cannot have ("MYPIC" for a picture)
	fixed, // the type's one name cannot change (Window, RclWindw, TblSet)
};

// Fills field with the 8 bytes for name, typed in UTF-8 the calculator's
// way, and tells how it fits type. A name of the type's own spelling gives
// that type's bytes ("Str0" AA 09, "L2" 5D 01); any other gives its own
// bytes, θ as the calculator's 5B, cut to 8 and padded with zeros. A
// program's or application variable's name is judged as cut.
Fit namefield(int type, const std::string& name, unsigned char field[8]);

#endif
