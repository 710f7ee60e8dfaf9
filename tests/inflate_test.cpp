// The inflater against zlib on the same streams: what zlib makes of
// every kind of data at every level and strategy, then those streams
// damaged and cut short, and codes built by hand that zlib refuses. Both
// take the same streams, giving the same bytes, and refuse the same.

#include "inflate.h"
#include "zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// zlib's raw deflate of bytes.
std::string
deflated(const std::string& bytes, int level, int strategy)
{
	z_stream z{};
	EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
	std::string out(deflateBound(&z, bytes.size()), '\0');
	z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
	z.avail_in = static_cast<uInt>(bytes.size());
	z.next_out = reinterpret_cast<Bytef*>(&out[0]);
	z.avail_out = static_cast<uInt>(out.size());
	EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
	out.resize(z.total_out);
	deflateEnd(&z);
	return out;
}

struct Read {
	bool ok;
	std::string bytes;
};

// zlib's raw inflate: whether it reaches the stream's end without error.
Read
zlibread(const std::string& in)
{
	z_stream z{};
	EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
	z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
	z.avail_in = static_cast<uInt>(in.size());
	std::string out;
	int status;
	do {
		char block[65536];
		z.next_out = reinterpret_cast<Bytef*>(block);
		z.avail_out = sizeof block;
		status = inflate(&z, Z_NO_FLUSH);
		out.append(block, sizeof block - z.avail_out);
	} while (status == Z_OK && (z.avail_in > 0 || z.avail_out == 0));
	inflateEnd(&z);
	return {status == Z_STREAM_END, out};
}

Read
ourread(const std::string& in, bool keep = true)
{
	Unpacked out;
	out.keep = keep;
	std::size_t used;
	Inflated status =
	    inflate(reinterpret_cast<const unsigned char*>(in.data()),
	        in.size(), UINT64_MAX, &out, &used);
	EXPECT_LE(used, in.size());
	return {status == Inflated::done, out.bytes};
}

// Both read it alike: the same bytes, or both refuse it.
void
alike(const std::string& stream, const char* what)
{
	Read theirs = zlibread(stream);
	Read ours = ourread(stream);
	EXPECT_EQ(ours.ok, theirs.ok) << what;
	if (ours.ok && theirs.ok) {
		EXPECT_TRUE(ours.bytes == theirs.bytes) << what;
	}
}

std::vector<std::string>
samples()
{
	std::mt19937 random(25);
	std::string noise, text, runs, tokens;
	for (int k = 0; k < 70000; k++)
		noise += static_cast<char>(random());
	const char* words[] = {"Disp ", "Output(", "For(", "End\n", "If ",
	    "Then\n", "getKey", "->A\n", "ClrHome\n", "\xde\x2a"};
	while (text.size() < 100000)
		text += words[random() % 10];
	for (int k = 0; k < 300; k++)
		runs += std::string(
		    random() % 600, static_cast<char>(random() % 3));
	// A program as calculators hold them: a few tokens over and over, far
	// apart (distances near deflate's 32 KiB reach).
	for (int k = 0; k < 40000; k++)
		tokens +=
		    static_cast<char>(k % 7 == 0 ? random() % 256 : k % 251);
	return {"", "a", noise.substr(0, 100), noise, text, runs, tokens,
	    std::string(300000, '\0')};
}

TEST(Inflate, AsZlibMakes)
{
	const int strategies[] = {
	    Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
	for (const std::string& bytes : samples())
		for (int level = 0; level <= 9; level++)
			for (int strategy : strategies) {
				std::string stream =
				    deflated(bytes, level, strategy);
				Read ours = ourread(stream);
				ASSERT_TRUE(ours.ok)
				    << level << " " << strategy;
				ASSERT_TRUE(ours.bytes == bytes)
				    << level << " " << strategy;
				// Through the window only, the same size and
				// CRC-32.
				Unpacked window;
				window.keep = false;
				std::size_t used;
				ASSERT_EQ(
				    inflate(
				        reinterpret_cast<const unsigned char*>(
				            stream.data()),
				        stream.size(), bytes.size(), &window,
				        &used),
				    Inflated::done);
				EXPECT_EQ(used, stream.size());
				EXPECT_EQ(window.size, bytes.size());
				EXPECT_EQ(window.crc,
				    crc32(
				        reinterpret_cast<const unsigned char*>(
				            bytes.data()),
				        bytes.size()));
				EXPECT_EQ(
				    window.first, bytes.substr(0, firstsize));
				if (!bytes.empty()) {
					window = Unpacked{};
					EXPECT_EQ(
					    inflate(reinterpret_cast<
					                const unsigned char*>(
					                stream.data()),
					        stream.size(), bytes.size() - 1,
					        &window, &used),
					    Inflated::toolong);
				}
			}
}

// Every stream cut short anywhere is refused; changed bytes are read as
// zlib reads them.
TEST(Inflate, Damaged)
{
	std::mt19937 random(83);
	int refused = 0;
	for (const std::string& bytes : samples()) {
		if (bytes.size() > 100000)
			continue;
		for (int strategy :
		    {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY}) {
			std::string stream = deflated(bytes, 6, strategy);
			for (std::size_t cut = 0; cut < stream.size();
			     cut += 1 + stream.size() / 50)
				EXPECT_FALSE(ourread(stream.substr(0, cut)).ok)
				    << "cut at " << cut;
			for (int k = 0; k < 300 && !stream.empty(); k++) {
				std::string changed = stream;
				std::size_t at = random() %
				    (stream.size() < 64 ? stream.size() : 64);
				if (k % 2 == 1)
					at = random() % stream.size();
				changed[at] ^=
				    static_cast<char>(1 << (random() % 8));
				alike(changed, "a bit changed");
				refused += !zlibread(changed).ok;
			}
		}
	}
	EXPECT_GT(refused, 0);
}

// Bits, least significant first, as deflate packs them; Huffman codes
// go in with their most significant bit first.
struct Packer {
	std::string bytes;
	int have = 0;
	void bits(unsigned v, int n)
	{
		for (int k = 0; k < n; k++, have = (have + 1) % 8) {
			if (have == 0)
				bytes += '\0';
			bytes.back() = static_cast<char>(
			    bytes.back() | ((v >> k & 1) << have));
		}
	}
	void code(unsigned v, unsigned n)
	{
		for (int k = static_cast<int>(n) - 1; k >= 0; k--)
			bits(v >> k & 1, 1);
	}
};

// A dynamic block whose codes' lengths are given: the code-length code's
// 19 lengths, then the literal/length and distance codes' lengths written
// with it as plain lengths (each of the code-length code's symbols 0 to
// 15 must then have a code), then the symbols given, in the literal code.
std::string
dynamicblock(const std::vector<unsigned>& clen,
    const std::vector<unsigned>& lit, const std::vector<unsigned>& dist,
    const std::vector<unsigned>& symbols)
{
	// Canonical codes of a set of lengths.
	auto codes = [](const std::vector<unsigned>& lengths) {
		std::vector<unsigned> count(16), next(16), code(lengths.size());
		for (unsigned n : lengths)
			count[n]++;
		count[0] = 0;
		for (int n = 1; n < 16; n++)
			next[n] = (next[n - 1] + count[n - 1]) << 1;
		for (std::size_t s = 0; s < lengths.size(); s++)
			if (lengths[s])
				code[s] = next[lengths[s]]++;
		return code;
	};
	static const unsigned order[19] = {
	    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
	Packer p;
	p.bits(1, 1);
	p.bits(2, 2);
	p.bits(static_cast<unsigned>(lit.size() - 257), 5);
	p.bits(static_cast<unsigned>(dist.size() - 1), 5);
	p.bits(15, 4);
	for (unsigned s : order)
		p.bits(clen[s], 3);
	std::vector<unsigned> clcode = codes(clen);
	for (const auto* lengths : {&lit, &dist})
		for (unsigned n : *lengths)
			p.code(clcode[n], clen[n]);
	std::vector<unsigned> litcode = codes(lit);
	for (unsigned s : symbols)
		p.code(litcode[s], lit[s]);
	return p.bytes;
}

TEST(Inflate, Codes)
{
	// A code-length code of 16 symbols of 4 bits, complete.
	std::vector<unsigned> clen(19, 0);
	for (int s = 0; s < 16; s++)
		clen[s] = 4;
	std::vector<unsigned> lit(257, 0), dist(1, 0);
	lit['A'] = 1;
	lit[256] = 1;
	std::vector<unsigned> oversubscribed = lit, incomplete = lit,
	                      noend = lit, onesymbol = lit;
	oversubscribed['B'] = 1;
	incomplete['A'] = 2;
	incomplete['B'] = 2;
	incomplete[256] = 2;
	noend[256] = 0;
	onesymbol['A'] = 0; // then only the end of the block, with one bit
	std::vector<unsigned> distincomplete = {2, 2, 2};
	std::vector<unsigned> distone = {1};
	std::vector<unsigned> distover = {1, 1, 1};
	std::vector<unsigned> clenincomplete = clen;
	clenincomplete[15] = 0;
	const struct {
		const char* what;
		std::string stream;
		bool ok;
	} cases[] = {
	    {"complete", dynamicblock(clen, lit, dist, {'A', 'A', 256}), true},
	    {"over-subscribed literals",
	        dynamicblock(clen, oversubscribed, dist, {'A', 256}), false},
	    {"incomplete literals",
	        dynamicblock(clen, incomplete, dist, {'A', 256}), false},
	    {"no end of block", dynamicblock(clen, noend, dist, {'A'}), false},
	    {"one literal symbol", dynamicblock(clen, onesymbol, dist, {256}),
	        true},
	    {"incomplete distances",
	        dynamicblock(clen, lit, distincomplete, {'A', 256}), false},
	    {"one distance of one bit",
	        dynamicblock(clen, lit, distone, {'A', 256}), true},
	    {"over-subscribed distances",
	        dynamicblock(clen, lit, distover, {'A', 256}), false},
	};
	for (const auto& c : cases) {
		Read ours = ourread(c.stream);
		EXPECT_EQ(ours.ok, c.ok) << c.what;
		alike(c.stream, c.what);
	}
	// An incomplete code-length code cannot write every length: its
	// stream is written by hand up to it.
	Packer p;
	p.bits(1, 1);
	p.bits(2, 2);
	p.bits(0, 5);
	p.bits(0, 5);
	p.bits(15, 4);
	for (int k = 0; k < 19; k++)
		p.bits(k < 18 ? 4 : 0, 3);
	p.bits(0, 16);
	alike(p.bytes, "incomplete code-length code");
	EXPECT_FALSE(ourread(p.bytes).ok);

	// Stored blocks whose length's complement is wrong; a distance past
	// the start; block type 3.
	alike(std::string("\x01\x01\x00\xfe\xff"
	                  "A",
	          6),
	    "stored");
	alike(std::string("\x01\x01\x00\xfe\xfe"
	                  "A",
	          6),
	    "stored, wrong");
	alike(std::string("\x07", 1), "type 3");
	Packer far;
	far.bits(1, 1);
	far.bits(1, 2);
	far.code(0x30 + 'A', 8); // fixed code: A, then length 3 distance 2
	far.code(1, 7);
	far.code(1, 5);
	alike(far.bytes, "a distance past the start");
	EXPECT_FALSE(ourread(far.bytes).ok);
}

} // namespace
