// What a rename must produce, worked out from the file format on its own,
// and TI-83 Plus program files to feed it.
#ifndef ZIRADA_TESTS_MODEL_H
#define ZIRADA_TESTS_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Renamed {
	std::string bytes; // the destination file
	std::string out;   // what a successful run prints
	std::string pass;  // of that, all but main's last line
	std::uint16_t sum; // the checksum in its last two bytes
};

// What the program prints when its arguments will not do.
extern const std::string helptext;

// The rename of a source of at least 70 bytes.
Renamed renamed(const std::string& source, const std::string& newname);

// The test files, built from the format here on its own. Every length and
// the sum are 16 bits, low byte first: le16 gives them.
std::string le16(std::size_t v);

// Data that starts with its own 16-bit length, as most types' data does.
std::string counted(const std::string& bytes);

// A name's bytes as a name field holds them: cut or padded with zeros to 8.
std::string field(const std::string& name);

// An entry of a data section: its header's length (11, or 13 with a
// version byte of 0 and flag after the name), data's length, type, name
// field, data's length again, and data.
std::string entry(int type, const std::string& name, const std::string& data,
    unsigned header = 13, char flag = 0);

// A variable file of the signature and comment that begin file, holding
// data as its data section, with data's length (low 16 bits) and sum.
std::string filed(const std::string& file, const std::string& data);

// A TI-83 Plus file of data as its data section, with a correct checksum.
std::string variablefile(const std::string& data);

// A TI-83 Plus program file holding tokens, with a correct checksum.
std::string programfile(const std::string& name, const std::string& tokens);

// A variable as a group object holds it: its type byte (flags in its top
// bits too), a byte of no use, its version, an address, its archive byte,
// its name as the group holds it, and its data.
std::string grouped(int type, const std::string& name, const std::string& data,
    unsigned char version = 0, unsigned char archive = 0);

// A TI-83 Plus file of one group variable, GROUP, whose data is the bytes
// of variables (as grouped gives them) after a count of them, their
// length unless count says otherwise; the entry's header is header bytes
// long (11 or 13).
std::string groupobject(
    const std::string& variables, long count = -1, unsigned header = 13);

// A variable of each type that a group object can hold, as it holds it,
// and what a file of it alone holds: its type, name field and data, and
// that name as the calculator shows it.
struct Groupable {
	std::string held;
	int type;
	std::string field;
	std::string data;
	const char* shown;
};
std::vector<Groupable> everygroupable();

#endif
