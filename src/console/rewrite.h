// Renaming a TI-83 or TI-83 Plus variable file: the pass that copies the
// file, puts a new name in its name field and rewrites its checksum.
#ifndef ZIRADA_REWRITE_H
#define ZIRADA_REWRITE_H

#include <stdint.h>

constexpr uint8_t
LL(uint16_t v)
{
	return v & 0xFF;
}

constexpr uint8_t
HH(uint16_t v)
{
	return v >> 8;
}

// How a pass ended: it stops at the first read or write that fails.
enum class Fault {
	none,
	read,  // the source could not be measured, or read to its end
	write, // a write failed, or no memory was left to copy with
};

// Writes to the file open as destination a copy of the source open as
// source, of size bytes as measured (-1 when it has none), with newname
// (cut to 8 bytes and padded with zeros) in the name field and a new
// checksum over the data section, printing the size and the running
// checksum on the way. Returns the checksum written, and puts in *end how
// the pass ended: with no fault, it has read the source of that size up
// to its old checksum, and no further. The source is read from its start,
// whatever its descriptor's position.
uint16_t copywithname(
    int source, int64_t size, int destination, const char* newname, Fault* end);

// Prints one "Checksum:" line for sum.
void printsum(uint16_t sum);

#endif
