// Renaming a TI-83 or TI-83 Plus variable file: the pass that copies the
// file, puts a new name in its name field and rewrites its checksum.
#ifndef ZIRADA_REWRITE_H
#define ZIRADA_REWRITE_H

#include <stdint.h>
#include <stdio.h>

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

struct Pass {
	Fault fault;
};

// Writes to destination a copy of source with newname (cut to 8 bytes and
// padded with zeros) in the name field and a new checksum over the data
// section, printing the size and the running checksum on the way. Returns
// the checksum written; how the pass ended is put in *pass, if given. A
// pass that ends with no fault has read the source of the size it
// measured up to its old checksum, and no further.
//
// The source must have a size; its position does not matter. Streams
// with descriptors are read and written through them, the stream's own
// position and flags left alone; streams in memory through stdio, whose
// flags then tell of a failure too.
uint16_t copywithname(
    FILE* source, FILE* destination, const char* newname, Pass* pass = nullptr);

// The same between the descriptors of two files, from a source whose size
// was measured already (-1 when it has none), at its start.
uint16_t copywithname(int source, int64_t size, int destination,
    const char* newname, Pass* pass = nullptr);

// Prints one "Checksum:" line for sum.
void printsum(uint16_t sum);

#endif
