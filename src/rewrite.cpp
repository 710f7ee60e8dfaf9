#include "rewrite.h"

#include "platform.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The rename relies on these positions of a TI-83 (Plus) variable file only;
// no field is interpreted, so any file is rewritten at the same places.
constexpr std::size_t headerlen = 55; // signature, comment, data length
constexpr std::size_t entrylen = 5;   // entry header length, data length, type
constexpr std::size_t namelen = 8;    // variable name, zero-padded
constexpr std::size_t nameat = headerlen + entrylen;
constexpr std::size_t nameend = nameat + namelen;

// The source is read a block at a time, and the block written in pieces:
// the kernel copies page-aligned blocks fastest, and 64 KiB writes keep
// the page cache busy without stalling. The fuzz build makes blocks
// small, so that its short inputs take several.
#ifndef ZIRADA_BLOCK
#define ZIRADA_BLOCK (256 * 1024)
#endif
constexpr std::size_t blocksize = ZIRADA_BLOCK;
constexpr std::size_t piecesize = 64 * 1024;
constexpr std::size_t pagesize = 4096;
static_assert(blocksize >= nameend, "the first block holds the name field");

// The checksum is the sum of the data section's bytes modulo 65536; wider
// sums are cut to 16 bits once, which gives the same result as wrapping at
// each byte. psadbw adds 16 or 32 bytes a step, where a plain loop adds
// about four.
#if defined(__x86_64__)
std::uint64_t
sumsse2(const unsigned char* p, std::size_t n)
{
	const __m128i zero = _mm_setzero_si128();
	__m128i total = zero;
	std::size_t i = 0;
	for (; i + 16 <= n; i += 16) {
		__m128i bytes =
		    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
		total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
	}
	std::uint64_t sum =
	    static_cast<std::uint64_t>(_mm_cvtsi128_si64(total)) +
	    static_cast<std::uint64_t>(
	        _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
	for (; i < n; i++)
		sum += p[i];
	return sum;
}

__attribute__((target("avx2"))) std::uint64_t
sumavx2(const unsigned char* p, std::size_t n)
{
	const __m256i zero = _mm256_setzero_si256();
	__m256i total = zero;
	std::size_t i = 0;
	for (; i + 32 <= n; i += 32) {
		__m256i bytes =
		    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
		total = _mm256_add_epi64(total, _mm256_sad_epu8(bytes, zero));
	}
	__m128i half = _mm_add_epi64(
	    _mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
	std::uint64_t sum =
	    static_cast<std::uint64_t>(_mm_cvtsi128_si64(half)) +
	    static_cast<std::uint64_t>(
	        _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
	for (; i < n; i++)
		sum += p[i];
	return sum;
}
#endif

std::uint16_t
addsum(std::uint16_t sum, const unsigned char* p, std::size_t n)
{
#if defined(__x86_64__)
	if (n >= 64)
		return static_cast<std::uint16_t>(sum +
		    (__builtin_cpu_supports("avx2") ? sumavx2(p, n)
		                                    : sumsse2(p, n)));
#endif
	std::uint64_t total = sum;
	for (std::size_t i = 0; i < n; i++)
		total += p[i];
	return static_cast<std::uint16_t>(total);
}

// The two ends of the pass: their descriptors when both have one, so that
// the bytes go straight between the files and the buffer; otherwise (a
// stream in memory) the streams themselves.
struct Ends {
	std::FILE* src;
	std::FILE* dst;
	int in, out;       // descriptors, or -1 for stdio
	std::int64_t next; // offset of the next byte to read from in
};

Ends
endsof(std::FILE* src, std::FILE* dst)
{
	int in = descriptor(src), out = descriptor(dst);
	if (in < 0 || out < 0)
		return {src, dst, -1, -1, 0};
	// What either stream holds must reach its file before the files
	// are used directly.
	std::fflush(src);
	std::fflush(dst);
	return {src, dst, in, out, 0};
}

// Reads the next n bytes of the source into buf, all of them or fails.
bool
pull(Ends& e, unsigned char* buf, std::size_t n)
{
	if (e.in < 0)
		return std::fread(buf, 1, n, e.src) == n;
	while (n > 0) {
		long long got = readat(e.in, buf, n, e.next);
		if (got <= 0)
			return false;
		buf += got;
		n -= static_cast<std::size_t>(got);
		e.next += got;
	}
	return true;
}

bool
push(Ends& e, const unsigned char* buf, std::size_t n)
{
	if (e.out < 0)
		return std::fwrite(buf, 1, n, e.dst) == n;
	while (n > 0) {
		long long put = writeto(e.out, buf, std::min(n, piecesize));
		if (put <= 0)
			return false;
		buf += put;
		n -= static_cast<std::size_t>(put);
	}
	return true;
}

// A page-aligned buffer of n bytes on the heap, so that a small stack
// (the copy takes 256 KiB) is enough; null when there is no memory.
using Buffer = std::unique_ptr<void, decltype(&std::free)>;

Buffer
newbuffer(std::size_t n, unsigned char** aligned)
{
	Buffer raw(std::malloc(n + pagesize), &std::free);
	auto at = reinterpret_cast<std::uintptr_t>(raw.get());
	*aligned = reinterpret_cast<unsigned char*>(
	    (at + pagesize - 1) / pagesize * pagesize);
	return raw;
}

void
putname(unsigned char* field, const char* newname)
{
	std::size_t i = 0;
	for (; i < namelen && newname[i] != '\0'; i++)
		field[i] = static_cast<unsigned char>(newname[i]);
	for (; i < namelen; i++)
		field[i] = 0;
}

} // namespace

std::uint16_t
copywithname(
    std::FILE* source, std::FILE* destination, const char* newname, Pass* pass)
{
	Pass unused;
	if (pass == nullptr)
		pass = &unused;
	Fault& end = pass->fault;
	Ends ends = endsof(source, destination);
	std::int64_t size = filesize(source);
	std::uint16_t sum = 0;

	pass->size = size;
	end = Fault::read;
	if (size < 0)
		return sum;
	std::printf("filesize: %lld\n", static_cast<long long>(size));

	// Everything but the old checksum, which is never read; a source too
	// short to hold a name field is read up to one and falls short.
	std::int64_t left = std::max<std::int64_t>(size - sumlen, nameend);
	std::size_t n =
	    static_cast<std::size_t>(std::min<std::int64_t>(left, blocksize));
	unsigned char* buf;
	// Room after the last block for the new checksum, written with it.
	Buffer held = newbuffer(n + std::size_t{sumlen}, &buf);
	end = Fault::write;
	if (held == nullptr)
		return sum;

	end = Fault::read;
	if (!pull(ends, buf, n))
		return sum;
	printsum(sum);
	sum = addsum(sum, buf + headerlen, entrylen);
	printsum(sum);
	putname(buf + nameat, newname);
	sum = addsum(sum, buf + nameat, namelen);
	printsum(sum);
	sum = addsum(sum, buf + nameend, n - nameend);

	for (left -= n; left > 0; left -= n) {
		end = Fault::write;
		if (!push(ends, buf, n))
			return sum;
		n = static_cast<std::size_t>(
		    std::min<std::int64_t>(left, blocksize));
		end = Fault::read;
		if (!pull(ends, buf, n))
			return sum;
		sum = addsum(sum, buf, n);
	}
	buf[n] = LL(sum);
	buf[n + 1] = HH(sum);
	end = Fault::write;
	if (!push(ends, buf, n + std::size_t{sumlen}))
		return sum;
	end = Fault::none;
	return sum;
}

void
printsum(std::uint16_t sum)
{
	std::printf("Checksum: %#x %#x %d\n", unsigned{LL(sum)},
	    unsigned{HH(sum)}, int{sum});
}
