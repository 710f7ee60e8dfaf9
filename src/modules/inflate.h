// Deflate's compressed data (RFC 1951), as ZIP archives hold their
// members, unpacked. Of our own rather than zlib's: the page is built to
// WebAssembly with nothing but its own sources, and all it needs of zlib
// is this, in a few hundred bytes of code. It takes what zlib takes and
// refuses what zlib refuses: a Huffman code with more symbols than its
// lengths allow, an incomplete one (but for a code of one symbol, which
// the format allows), a distance back past the start, a symbol no code
// stands for; it never guesses at what damaged data meant.
#ifndef ZIRADA_INFLATE_H
#define ZIRADA_INFLATE_H

#include <cstddef>
#include <cstdint>
#include <string>

enum class Inflated {
	done,
	cut,     // the data ends before its last block does
	damaged, // not deflate's data, or not as zlib would read it
	toolong, // it unpacks to more than was allowed
};

// Where the unpacked bytes go. Kept whole, or, where only their size and
// CRC-32 are wanted, just their first bytes and the last 32 KiB, which is
// as far back as deflate reaches: unpacking then needs no more memory
// however large the data.
struct Unpacked {
	bool keep = true;
	std::string bytes;      // all of them, or the window
	std::string first;      // the first bytes, when not kept
	std::uint64_t size = 0; // in all
	std::uint32_t crc = 0;  // of those dropped from bytes, so far
};

// Unpacks the n bytes at in into out, making at most most bytes; *used
// is how many of in the data took. out->crc is then the CRC-32 of all it
// made, and out->first its first firstsize bytes.
constexpr std::size_t firstsize = 4096;
Inflated inflate(const unsigned char* in, std::size_t n, std::uint64_t most,
    Unpacked* out, std::size_t* used);

#endif
