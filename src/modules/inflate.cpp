#include "inflate.h"

#include "zip.h"

namespace {

constexpr int maxbits = 15;
constexpr std::size_t window = 32768;
constexpr unsigned endofblock = 256;

// The bits of the data, least significant first, as deflate packs them.
// Past the end it gives zeros and remembers that it ran out, so that what
// it then reads is taken for data cut short, not for damage.
struct Bits {
	const unsigned char* in;
	std::size_t n;
	std::size_t at = 0;
	std::uint32_t held = 0;
	int have = 0;
	bool out = false;

	unsigned get(int need)
	{
		while (have < need) {
			if (at == n) {
				out = true;
				return 0;
			}
			held |= static_cast<std::uint32_t>(in[at++]) << have;
			have += 8;
		}
		unsigned v = held & ((1u << need) - 1);
		held >>= need;
		have -= need;
		return v;
	}
};

// A canonical Huffman code, as the number of codes of each length and the
// symbols in the order of their codes: all that decoding needs.
struct Code {
	unsigned short count[maxbits + 1];
	unsigned short symbol[288];
};

// The code of these lengths, false where zlib refuses it: more codes than
// the lengths allow, or fewer, unless one may be a code of one symbol (of
// one bit: the other bit pattern then stands for nothing).
bool
build(Code* c, const unsigned char* lengths, unsigned n, bool one)
{
	for (auto& k : c->count)
		k = 0;
	for (unsigned s = 0; s < n; s++)
		c->count[lengths[s]]++;
	c->count[0] = 0;
	int left = 1, longest = 0;
	for (int len = 1; len <= maxbits; len++) {
		left = 2 * left - c->count[len];
		if (left < 0)
			return false;
		if (c->count[len] > 0)
			longest = len;
	}
	// A code of no symbols at all is refused when it is used.
	if (left > 0 && longest > 0 && !(one && longest == 1))
		return false;
	unsigned short next[maxbits + 1] = {};
	for (int len = 1; len < maxbits; len++)
		next[len + 1] = next[len] + c->count[len];
	for (unsigned s = 0; s < n; s++)
		if (lengths[s] != 0)
			c->symbol[next[lengths[s]]++] = s;
	return true;
}

// The next symbol, or -1 if no code stands for the bits.
int
decode(Bits* bits, const Code& c)
{
	int code = 0, first = 0, index = 0;
	for (int len = 1; len <= maxbits; len++) {
		code |= bits->get(1);
		int count = c.count[len];
		if (code - first < count)
			return c.symbol[index + code - first];
		index += count;
		first = (first + count) << 1;
		code <<= 1;
	}
	return -1;
}

// One byte more of output, as far as most allows.
bool
put(Unpacked* out, unsigned char c, std::uint64_t most)
{
	if (out->size == most)
		return false;
	out->size++;
	out->bytes += static_cast<char>(c);
	if (out->keep)
		return true;
	if (out->first.size() < firstsize)
		out->first += static_cast<char>(c);
	if (out->bytes.size() >= 3 * window) {
		std::size_t drop = out->bytes.size() - window;
		out->crc = crc32(
		    reinterpret_cast<const unsigned char*>(out->bytes.data()),
		    drop, out->crc);
		out->bytes.erase(0, drop);
	}
	return true;
}

// A literal/length code and a distance code's blocks.
Inflated
codes(Bits* bits, const Code& lit, const Code& dist, std::uint64_t most,
    Unpacked* out)
{
	static const unsigned short lengthbase[29] = {3, 4, 5, 6, 7, 8, 9, 10,
	    11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
	    131, 163, 195, 227, 258};
	static const unsigned char lengthextra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1,
	    1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
	static const unsigned short distbase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17,
	    25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537, 2049,
	    3073, 4097, 6145, 8193, 12289, 16385, 24577};
	static const unsigned char distextra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3,
	    3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13,
	    13};
	for (;;) {
		int s = decode(bits, lit);
		if (bits->out)
			return Inflated::cut;
		if (s < 0)
			return Inflated::damaged;
		unsigned symbol = static_cast<unsigned>(s);
		if (symbol < endofblock) {
			if (!put(out, static_cast<unsigned char>(symbol), most))
				return Inflated::toolong;
			continue;
		}
		if (symbol == endofblock)
			return Inflated::done;
		symbol -= endofblock + 1;
		if (symbol >= 29)
			return Inflated::damaged;
		unsigned length =
		    lengthbase[symbol] + bits->get(lengthextra[symbol]);
		int d = decode(bits, dist);
		if (bits->out)
			return Inflated::cut;
		if (d < 0 || d >= 30)
			return Inflated::damaged;
		std::uint64_t distance = distbase[d] + bits->get(distextra[d]);
		if (bits->out)
			return Inflated::cut;
		if (distance > out->size)
			return Inflated::damaged;
		while (length-- > 0) {
			std::size_t from = out->bytes.size() - distance;
			if (!put(out,
			        static_cast<unsigned char>(out->bytes[from]),
			        most))
				return Inflated::toolong;
		}
	}
}

Inflated
stored(Bits* bits, std::uint64_t most, Unpacked* out)
{
	bits->get(bits->have % 8);
	unsigned length = bits->get(16);
	unsigned check = bits->get(16);
	if (bits->out)
		return Inflated::cut;
	if (length != (~check & 0xFFFF))
		return Inflated::damaged;
	for (; length > 0; length--) {
		if (bits->at == bits->n)
			return Inflated::cut;
		if (!put(out, bits->in[bits->at++], most))
			return Inflated::toolong;
	}
	return Inflated::done;
}

Inflated
fixed(Bits* bits, std::uint64_t most, Unpacked* out)
{
	unsigned char lengths[288];
	for (unsigned s = 0; s < 288; s++)
		lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
	Code lit, dist;
	build(&lit, lengths, 288, false);
	for (auto& len : lengths)
		len = 5;
	build(&dist, lengths, 32, false);
	return codes(bits, lit, dist, most, out);
}

Inflated
dynamic(Bits* bits, std::uint64_t most, Unpacked* out)
{
	static const unsigned char order[19] = {
	    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
	unsigned nlit = bits->get(5) + 257;
	unsigned ndist = bits->get(5) + 1;
	unsigned ncode = bits->get(4) + 4;
	if (nlit > 286 || ndist > 30)
		return bits->out ? Inflated::cut : Inflated::damaged;
	unsigned char lengths[286 + 30] = {};
	for (unsigned k = 0; k < ncode; k++)
		lengths[order[k]] = static_cast<unsigned char>(bits->get(3));
	Code lencode;
	if (bits->out)
		return Inflated::cut;
	if (!build(&lencode, lengths, 19, false))
		return Inflated::damaged;
	for (unsigned k = 0; k < nlit + ndist;) {
		int s = decode(bits, lencode);
		if (bits->out)
			return Inflated::cut;
		if (s < 0)
			return Inflated::damaged;
		if (s < 16) {
			lengths[k++] = static_cast<unsigned char>(s);
			continue;
		}
		unsigned char len = 0;
		unsigned repeat;
		if (s == 16) {
			if (k == 0)
				return Inflated::damaged;
			len = lengths[k - 1];
			repeat = 3 + bits->get(2);
		} else if (s == 17) {
			repeat = 3 + bits->get(3);
		} else {
			repeat = 11 + bits->get(7);
		}
		if (bits->out)
			return Inflated::cut;
		if (k + repeat > nlit + ndist)
			return Inflated::damaged;
		while (repeat-- > 0)
			lengths[k++] = len;
	}
	if (lengths[endofblock] == 0)
		return Inflated::damaged;
	Code lit, dist;
	if (!build(&lit, lengths, nlit, true) ||
	    !build(&dist, lengths + nlit, ndist, true))
		return Inflated::damaged;
	return codes(bits, lit, dist, most, out);
}

} // namespace

Inflated
inflate(const unsigned char* in, std::size_t n, std::uint64_t most,
    Unpacked* out, std::size_t* used)
{
	Bits bits{in, n};
	Inflated status = Inflated::done;
	for (bool last = false; !last && status == Inflated::done;) {
		last = bits.get(1) == 1;
		unsigned type = bits.get(2);
		if (bits.out)
			status = Inflated::cut;
		else if (type == 0)
			status = stored(&bits, most, out);
		else if (type == 1)
			status = fixed(&bits, most, out);
		else if (type == 2)
			status = dynamic(&bits, most, out);
		else
			status = Inflated::damaged;
	}
	*used = bits.at;
	out->crc =
	    crc32(reinterpret_cast<const unsigned char*>(out->bytes.data()),
	        out->bytes.size(), out->crc);
	return status;
}
