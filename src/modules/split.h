// A group taken apart: one variable file for each variable that a group
// holds, each to be renamed, sent or kept on its own. A group is a
// variable file of many variables, or a group object (see group.h), the
// one variable that a calculator sends for a group made on it. For the
// browser page; the console program renames any file and does not use it.
#ifndef ZIRADA_SPLIT_H
#define ZIRADA_SPLIT_H

#include <cstddef>
#include <string>
#include <vector>

enum class Split {
	done,
	notvariable, // not a variable file of the TI-83 family
	damaged,     // a variable file that inspect does not find intact
	unreadable,  // a group object whose variables cannot all be read
};

// A variable that a group holds: its type, its name field, and where its
// data lies in the file, the bytes that a file of it holds as its data
// (a length first, for most types).
struct Held {
	int type;
	unsigned char name[8];
	std::size_t at;
	std::size_t size;
};

struct Holding {
	bool object; // a group object, whose variables are listed
	bool whole;  // an intact file whose variables can all be read and split
	std::vector<Held> held;
};

// What the n bytes at bytes hold, in order: of an intact variable file,
// its entries, or of a group object the variables in it, as far as they
// can be read; of any other file, a backup included, none.
Holding holding(const unsigned char* bytes, std::size_t n);

// The parts of the n bytes at bytes, one for each variable held, in order:
// the file's signature and comment as they are, then of a file's entry
// that entry alone as it is (version and flag bytes too); of a variable
// in a group object, an entry of the group's own header length (11, or 13
// with the variable's version and archive byte), its name padded to 8
// bytes and its data as they are. Then the data length and checksum for
// it. Of a file that split does not find done, none.
Split split(
    const unsigned char* bytes, std::size_t n, std::vector<std::string>* parts);

#endif
