// A group object: how a calculator sends a group made with Mem, Group. The
// file holds one variable of type 17 whose data is the grouped variables
// as they lie in the calculator's memory, not as entries of a file: a
// 16-bit count of the bytes that follow, then each variable's type byte,
// a byte of no use here, its version, a 16-bit address, its archive byte,
// its name, and its data, the same bytes as a file of it holds.
#ifndef ZIRADA_GROUP_H
#define ZIRADA_GROUP_H

#include <cstddef>
#include <vector>

constexpr int grouptype = 0x17;

struct Grouped {
	int type; // the low 6 bits of its type byte; the others are flags
	unsigned char version;
	unsigned char archive;
	unsigned char name[8]; // padded with zeros, as a file's name field
	std::size_t at;        // where its data starts in what was read
	std::size_t size;      // its data's length
};

struct Group {
	// The variables fill the count exactly, each of a type whose data's
	// length is known; otherwise those read before the first that does
	// not fit.
	bool whole;
	std::vector<Grouped> variables;
};

// The variables in the n bytes of a group variable's data at data.
Group grouped(const unsigned char* data, std::size_t n);

#endif
