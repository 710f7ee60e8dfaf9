// Renaming a TI-83 or TI-83 Plus variable file: the pass that copies the
// file, puts a new name in its name field and rewrites its checksum.
#ifndef ZIRADA_REWRITE_H
#define ZIRADA_REWRITE_H

#include <cstdint>
#include <cstdio>

// The smallest file that holds a header, the start of a variable entry, the
// 8-byte name field and the checksum.
constexpr std::int64_t minsize = 70;

// The checksum that ends the file, low byte first. The source's own is
// never read: a whole pass leaves the source this far from its end.
constexpr std::int64_t sumlen = 2;

constexpr std::uint8_t
LL(std::uint16_t v)
{
	return v & 0xFF;
}

constexpr std::uint8_t
HH(std::uint16_t v)
{
	return v >> 8;
}

// Writes to destination a copy of source with newname (cut to 8 bytes and
// padded with zeros) in the name field and a new checksum over the data
// section, printing the size and the running checksum on the way. Returns
// the checksum written.
//
// The source must be seekable; its position does not matter. A short read
// or a failed write stops the pass at once and is left in the streams'
// flags: ferror or feof of source, ferror of destination.
std::uint16_t copywithname(
    std::FILE* source, std::FILE* destination, const char* newname);

// Prints one "Checksum:" line for sum.
void printsum(std::uint16_t sum);

#endif
