#include "group.h"

#include "format.h"

#include <cstring>

namespace {

// Type byte, a byte of no use here, version, address (2), archive byte.
constexpr std::size_t fixedlen = 6;
constexpr unsigned char typebits = 0x3F;

// How a type's name is held: after a length byte, that many bytes (a
// program's, an application variable's, a group's); after a length byte,
// that many less one and a closing byte (a list's: 5D and its letters);
// or three bytes, its tokens padded with zeros.
enum class Form { counted, list, tokens };

Form
formof(int type)
{
	switch (type) {
	case 0x05:
	case 0x06:
	case 0x15:
	case grouptype:
		return Form::counted;
	case 0x01:
	case 0x0D:
		return Form::list;
	default:
		return Form::tokens;
	}
}

// How a variable's data tells its length, by its type.
enum class Layout {
	unknown,
	real,      // 9 bytes: a real number, a fraction, a radical, a pi form
	complex,   // 18: two of them
	reals,     // a 16-bit count, then 9 bytes each
	complexes, // a 16-bit count, then 18 bytes each
	matrix,    // columns and rows, a byte each, then 9 bytes an element
	counted,   // a 16-bit length of the bytes that follow
};

Layout
layoutof(int type)
{
	switch (type) {
	case 0x00:
	case 0x18:
	case 0x19:
	case 0x1C:
	case 0x20:
	case 0x21:
		return Layout::real;
	case 0x0C:
	case 0x1B:
	case 0x1D:
	case 0x1E:
	case 0x1F:
		return Layout::complex;
	case 0x01:
		return Layout::reals;
	case 0x0D:
		return Layout::complexes;
	case 0x02:
		return Layout::matrix;
	case 0x03:
	case 0x04:
	case 0x05:
	case 0x06:
	case 0x07:
	case 0x08:
	case 0x0B:
	case 0x0F:
	case 0x10:
	case 0x11:
	case 0x15:
	case grouptype:
	case 0x1A:
		return Layout::counted;
	default:
		return Layout::unknown;
	}
}

// The length of the data at p, of which left bytes are there, or 0 if it
// cannot be told from them.
std::size_t
datalength(Layout layout, const unsigned char* p, std::size_t left)
{
	constexpr std::size_t real = 9;
	if (layout == Layout::real)
		return real;
	if (layout == Layout::complex)
		return 2 * real;
	if (layout == Layout::unknown || left < 2)
		return 0;
	switch (layout) {
	case Layout::reals:
		return 2 + real * le16(p);
	case Layout::complexes:
		return 2 + 2 * real * le16(p);
	case Layout::matrix:
		return 2 + real * p[0] * p[1];
	default:
		return 2 + le16(p);
	}
}

// Reads the name that starts at p, of which left bytes are there, into
// field; its length in the group, or 0 if it does not fit.
std::size_t
readname(
    Form form, const unsigned char* p, std::size_t left, unsigned char field[8])
{
	std::memset(field, 0, namelen);
	if (form == Form::tokens) {
		constexpr std::size_t tokens = 3;
		if (left < tokens)
			return 0;
		std::memcpy(field, p, tokens);
		return tokens;
	}
	if (left < 1)
		return 0;
	std::size_t length = p[0];
	std::size_t kept = length;
	if (form == Form::list) {
		if (length == 0)
			return 0;
		kept = length - 1; // the closing byte is no part of the name
	}
	if (kept > namelen || left - 1 < length)
		return 0;
	std::memcpy(field, p + 1, kept);
	return 1 + length;
}

} // namespace

Group
grouped(const unsigned char* data, std::size_t n)
{
	Group group{false, {}};
	if (n < 2)
		return group;
	std::size_t end = 2 + le16(data);
	bool counted = end == n;
	if (end > n)
		end = n;
	std::size_t at = 2;
	while (at < end) {
		if (end - at < fixedlen)
			return group;
		Grouped v{
		    data[at] & typebits, data[at + 2], data[at + 5], {}, 0, 0};
		std::size_t from = at + fixedlen;
		std::size_t name =
		    readname(formof(v.type), data + from, end - from, v.name);
		if (name == 0)
			return group;
		v.at = from + name;
		v.size = datalength(layoutof(v.type), data + v.at, end - v.at);
		if (v.size == 0 || end - v.at < v.size)
			return group;
		group.variables.push_back(v);
		at = v.at + v.size;
	}
	group.whole = counted;
	return group;
}
