#include "rewrite.h"

#include "format.h"
#include "platform.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// The rename relies on the positions of the data section, the name field
// and the sum alone; no field is interpreted, so any file is rewritten at
// the same places.
constexpr size_t nameend = nameat + namelen;

// The source is read a block at a time, and each block written whole: the
// kernel copies page-aligned blocks fastest, and a 1 GiB copy in 256 KiB
// writes takes a twentieth less time than in 64 KiB ones. The fuzz build
// makes blocks small, so that its short inputs take several.
#ifndef ZIRADA_BLOCK
#define ZIRADA_BLOCK (256 * 1024)
#endif
constexpr size_t blocksize = ZIRADA_BLOCK;
constexpr size_t pagesize = 4096;
// A copy up to an eighth of a block, any calculator's program (32 KiB),
// goes through the stack (see copywithname); the fuzz build's small blocks
// send its inputs both ways.
constexpr size_t smallsize = blocksize / 8;
static_assert(blocksize >= nameend, "the first block holds the name field");

// The two files of a pass, read and written straight between them and
// the buffer, and where the next byte of the source is.
struct Copy {
	int src, dst;
	int64_t next;
};

// Reads the next n bytes of the source into buf, all of them or fails.
bool
pull(Copy& c, unsigned char* buf, size_t n)
{
	while (n > 0) {
		long long got = readat(c.src, buf, n, c.next);
		if (got <= 0)
			return false;
		buf += got;
		n -= static_cast<size_t>(got);
		c.next += got;
	}
	return true;
}

bool
push(Copy& c, const unsigned char* buf, size_t n)
{
	while (n > 0) {
		long long put = writeto(c.dst, buf, n);
		if (put <= 0)
			return false;
		buf += put;
		n -= static_cast<size_t>(put);
	}
	return true;
}

// A page-aligned buffer of n bytes on the heap, so that a small stack
// (the copy takes 256 KiB) is enough; *raw is what to free, null when
// there is no memory.
unsigned char*
newbuffer(size_t n, void** raw)
{
	*raw = malloc(n + pagesize);
	uintptr_t at = reinterpret_cast<uintptr_t>(*raw);
	return reinterpret_cast<unsigned char*>(
	    (at + pagesize - 1) / pagesize * pagesize);
}

void
putname(unsigned char* field, const char* newname)
{
	size_t i = 0;
	for (; i < namelen && newname[i] != '\0'; i++)
		field[i] = static_cast<unsigned char>(newname[i]);
	for (; i < namelen; i++)
		field[i] = 0;
}

// How much of a source of size the pass reads: everything but the old
// checksum, which is never read; a source too short to hold a name field
// is read up to one and falls short.
int64_t
toread(int64_t size)
{
	constexpr int64_t sum = sumlen;
	return size - sum > int64_t{nameend} ? size - sum : int64_t{nameend};
}

// The size of the next block of the left bytes of the pass.
size_t
blockof(int64_t left)
{
	return left < int64_t{blocksize} ? static_cast<size_t>(left)
	                                 : blocksize;
}

// The pass itself, over the source of the size measured, with buf of
// room for the first block and the checksum after it.
uint16_t
copyblocks(Copy& copy, int64_t size, const char* newname, unsigned char* buf,
    Fault* end)
{
	uint16_t sum = 0;
	int64_t left = toread(size);
	size_t n = blockof(left);
	*end = Fault::read;
	if (!pull(copy, buf, n))
		return sum;
	printsum(sum);
	sum = checksum(buf + dataat, nameat - dataat, sum);
	printsum(sum);
	putname(buf + nameat, newname);
	sum = checksum(buf + nameat, namelen, sum);
	printsum(sum);
	sum = checksum(buf + nameend, n - nameend, sum);

	for (left -= n; left > 0; left -= n) {
		*end = Fault::write;
		if (!push(copy, buf, n))
			return sum;
		n = blockof(left);
		*end = Fault::read;
		if (!pull(copy, buf, n))
			return sum;
		sum = checksum(buf, n, sum);
	}
	buf[n] = LL(sum);
	buf[n + 1] = HH(sum);
	*end = Fault::write;
	if (!push(copy, buf, n + sumlen))
		return sum;
	*end = Fault::none;
	return sum;
}

} // namespace

uint16_t
copywithname(
    int source, int64_t size, int destination, const char* newname, Fault* end)
{
	*end = Fault::read;
	if (size < 0)
		return 0;
	printf("filesize: %lld\n", static_cast<long long>(size));

	Copy copy{source, destination, 0};
	size_t n = blockof(toread(size)) + sumlen;
	// The heap's first use would cost a one-file run a fifth more
	// system calls.
	if (n <= smallsize) {
		unsigned char small[smallsize];
		return copyblocks(copy, size, newname, small, end);
	}
	void* raw;
	unsigned char* buf = newbuffer(n, &raw);
	*end = Fault::write;
	if (raw == nullptr)
		return 0;
	uint16_t sum = copyblocks(copy, size, newname, buf, end);
	free(raw);
	return sum;
}

void
printsum(uint16_t sum)
{
	printf("Checksum: %#x %#x %d\n", unsigned{LL(sum)}, unsigned{HH(sum)},
	    int{sum});
}
