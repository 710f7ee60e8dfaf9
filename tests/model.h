// What a rename must produce, worked out from the file format on its own,
// and TI-83 Plus program files to feed it.
#ifndef ZIRADA_TESTS_MODEL_H
#define ZIRADA_TESTS_MODEL_H

#include <cstdint>
#include <string>

struct Renamed {
	std::string bytes; // the destination file
	std::string out;   // what a successful run prints
	std::string pass;  // of that, all but main's last line
	std::uint16_t sum; // the checksum in its last two bytes
};

// The rename of a source of at least 70 bytes.
Renamed renamed(const std::string& source, const std::string& newname);

// A TI-83 Plus program file holding tokens, with a correct checksum.
std::string programfile(const std::string& name, const std::string& tokens);

// A variable file of the signature and comment that begin file, holding
// data as its data section, with data's length (low 16 bits) and sum.
std::string filed(const std::string& file, const std::string& data);

#endif
