#include "rewrite.h"

#include "format.h"
#include "platform.h"

#include <stddef.h>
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
// goes through the stack (see copyends); the fuzz build's small blocks
// send its inputs both ways.
constexpr size_t smallsize = blocksize / 8;
static_assert(blocksize >= nameend, "the first block holds the name field");

// The two ends of the pass: their descriptors when both have one, so that
// the bytes go straight between the files and the buffer; otherwise (a
// stream in memory) the streams themselves.
struct Ends {
	FILE* src;
	FILE* dst;
	int in, out;  // descriptors, or -1 for stdio
	int64_t next; // offset of the next byte to read from in
};

Ends
endsof(FILE* src, FILE* dst)
{
	int in = descriptor(src), out = descriptor(dst);
	if (in < 0 || out < 0)
		return {src, dst, -1, -1, 0};
	// What either stream holds must reach its file before the files
	// are used directly.
	fflush(src);
	fflush(dst);
	return {src, dst, in, out, 0};
}

// Reads the next n bytes of the source into buf, all of them or fails.
bool
pull(Ends& e, unsigned char* buf, size_t n)
{
	if (e.in < 0)
		return fread(buf, 1, n, e.src) == n;
	while (n > 0) {
		long long got = readat(e.in, buf, n, e.next);
		if (got <= 0)
			return false;
		buf += got;
		n -= static_cast<size_t>(got);
		e.next += got;
	}
	return true;
}

bool
push(Ends& e, const unsigned char* buf, size_t n)
{
	if (e.out < 0)
		return fwrite(buf, 1, n, e.dst) == n;
	while (n > 0) {
		long long put = writeto(e.out, buf, n);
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
copyblocks(Ends& ends, int64_t size, const char* newname, unsigned char* buf,
    Fault* end)
{
	uint16_t sum = 0;
	int64_t left = toread(size);
	size_t n = blockof(left);
	*end = Fault::read;
	if (!pull(ends, buf, n))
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
		if (!push(ends, buf, n))
			return sum;
		n = blockof(left);
		*end = Fault::read;
		if (!pull(ends, buf, n))
			return sum;
		sum = checksum(buf, n, sum);
	}
	buf[n] = LL(sum);
	buf[n + 1] = HH(sum);
	*end = Fault::write;
	if (!push(ends, buf, n + sumlen))
		return sum;
	*end = Fault::none;
	return sum;
}

// The pass over ends, from a source of size bytes (-1 when it has none).
uint16_t
copyends(Ends& ends, int64_t size, const char* newname, Pass* pass)
{
	Pass unused;
	if (pass == nullptr)
		pass = &unused;
	pass->fault = Fault::read;
	if (size < 0)
		return 0;
	printf("filesize: %lld\n", static_cast<long long>(size));

	size_t n = blockof(toread(size)) + sumlen;
	// The heap's first use would cost a one-file run a fifth more
	// system calls.
	if (n <= smallsize) {
		unsigned char small[smallsize];
		return copyblocks(ends, size, newname, small, &pass->fault);
	}
	void* raw;
	unsigned char* buf = newbuffer(n, &raw);
	pass->fault = Fault::write;
	if (raw == nullptr)
		return 0;
	uint16_t sum = copyblocks(ends, size, newname, buf, &pass->fault);
	free(raw);
	return sum;
}

} // namespace

uint16_t
copywithname(FILE* source, FILE* destination, const char* newname, Pass* pass)
{
	Ends ends = endsof(source, destination);
	return copyends(ends, filesize(source), newname, pass);
}

uint16_t
copywithname(
    int source, int64_t size, int destination, const char* newname, Pass* pass)
{
	Ends ends = {nullptr, nullptr, source, destination, 0};
	return copyends(ends, size, newname, pass);
}

void
printsum(uint16_t sum)
{
	printf("Checksum: %#x %#x %d\n", unsigned{LL(sum)}, unsigned{HH(sum)},
	    int{sum});
}
