// The layout of a variable file of the TI-83 family (TI-73 to TI-84 Plus
// CE), written once for every part of the program that reads or writes
// one: an 11-byte signature, a 42-byte comment, the data section's length,
// the data section (one entry for each variable) and its 16-bit sum.
//
// C headers only: the console program is built against the C library
// alone.
#ifndef ZIRADA_FORMAT_H
#define ZIRADA_FORMAT_H

#include <stddef.h>
#include <stdint.h>

// The signature: 8 bytes that tell the family, then 3 that vary between
// the programs that wrote the file.
constexpr size_t signaturelen = 11;
// The data section's length, 16 bits, after the signature and comment.
constexpr size_t datalenat = 53;
// The data section, of one entry for each variable.
constexpr size_t dataat = 55;
// The length fields of the data section are 16 bits, low byte first.
constexpr size_t lengthlen = 2;
// An entry: the length of its header (the fields up to its data, after
// this one), 16 bits; its data's length, 16 bits; its type byte; its name
// field; on the TI-83 Plus a version and a flag byte; then its data's
// length again, and its data.
constexpr size_t entrylenat = lengthlen;
constexpr size_t entrytypeat = entrylenat + lengthlen;
constexpr size_t entrynameat = entrytypeat + 1;
constexpr size_t namelen = 8; // padded with zeros
constexpr unsigned plainheader = 11;
constexpr unsigned versionedheader = 13; // with version and flag
// A backup of a calculator's memory, the type that holds no variable's
// name (on the TI-73, TI-82 and TI-83), holds in place of entries a header
// (its length first, 9 to 12 bytes) that gives the lengths of the three
// blocks after it, each of them its length and its bytes.
constexpr int backuptype = 0x13;
constexpr unsigned backupleast = 9, backupmost = 12;
constexpr size_t backuplengths[3] = {0, 3, 5}; // where in the header
// The first entry's type and name, as offsets in the file.
constexpr size_t typeat = dataat + entrytypeat;
constexpr size_t nameat = dataat + entrynameat;
// The sum of the data section's bytes, low byte first, ends the file.
constexpr size_t sumlen = 2;
// The smallest file that holds a header, the start of an entry, its name
// field and the sum.
constexpr size_t minsize = nameat + namelen + sumlen;

// The sum of the n bytes at p, added to sum, modulo 65536.
uint16_t checksum(const unsigned char* p, size_t n, uint16_t sum = 0);

// The 16-bit number at p, low byte first.
inline unsigned
le16(const unsigned char* p)
{
	return p[0] | p[1] << 8;
}

// Puts the low 16 bits of v at p, low byte first.
inline void
putle16(unsigned char* p, unsigned v)
{
	p[0] = static_cast<unsigned char>(v & 0xFF);
	p[1] = static_cast<unsigned char>(v >> 8 & 0xFF);
}

#endif
