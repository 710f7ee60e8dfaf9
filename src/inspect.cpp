#include "inspect.h"

#include <algorithm>
#include <cstring>

namespace {

// The layout that every variable file of the TI-83 family shares: an
// 11-byte signature, a 42-byte comment, the data section's length, the
// data section (one entry for each variable) and its 16-bit sum.
constexpr std::size_t signaturelen = 11;
constexpr std::size_t datalenat = 53;
constexpr std::size_t dataat = 55;
constexpr std::size_t typeat = 59;
constexpr std::size_t nameat = 60;
constexpr std::size_t namelen = 8;
constexpr std::size_t sumlen = 2;

// The byte after the signature varies between the programs that wrote the
// file; the two before it do not.
struct Signature {
	const char* bytes; // the first 8
	Family family;
	const char* what;
	const char* ending; // of a variable file: ".8x", then the type's letter
};

const Signature signatures[] = {
    {"**TI73**", Family::variable, "TI-73", ".73"},
    {"**TI82**", Family::variable, "TI-82", ".82"},
    {"**TI83**", Family::variable, "TI-83", ".83"},
    {"**TI83F*", Family::variable, "TI-83 Plus", ".8x"}, // and every TI-84 Plus
    {"**TIFL**", Family::flash, "a flash file", ""},
    {"**TI85**", Family::othercalc, "a TI-85 file", ""},
    {"**TI86**", Family::othercalc, "a TI-86 file", ""},
    {"**TI89**", Family::othercalc, "a TI-89 file", ""},
    {"**TI92**", Family::othercalc, "a TI-92 file", ""},
    {"**TI92P*", Family::othercalc, "a TI-92 Plus file", ""},
    {"**TI9X**", Family::othercalc, "a Voyage 200 file", ""},
};

unsigned
le16(const unsigned char* p)
{
	return p[0] | p[1] << 8;
}

// A flash file says what it holds in its header's data type.
const char*
flashkind(const unsigned char* bytes, std::size_t n)
{
	constexpr std::size_t kindat = 49;
	if (n <= kindat)
		return "a flash file";
	switch (bytes[kindat]) {
	case 0x23:
		return "an operating system";
	case 0x24:
		return "a flash application";
	case 0x25:
		return "a certificate";
	default:
		return "a flash file";
	}
}

// Walks the entries of the data section, [from, to): header length (11,
// or 13 with version and flag), data length, type, name, the data length
// again, and the data. Lists those read whole; false unless they fill it
// exactly.
bool
walk(const unsigned char* bytes, std::size_t from, std::size_t to,
    std::vector<Entry>* found)
{
	std::size_t at = from;
	found->clear();
	while (at < to) {
		if (to - at < 4)
			return false;
		unsigned header = le16(bytes + at);
		unsigned length = le16(bytes + at + 2);
		if (header != 11 && header != 13)
			return false;
		std::size_t again = at + 2 + header;
		if (again + 2 > to || le16(bytes + again) != length ||
		    to - (again + 2) < length)
			return false;
		Entry entry{at, again + 2 + length - at, bytes[at + 4], {}};
		std::memcpy(entry.name, bytes + at + 5, namelen);
		found->push_back(entry);
		at += entry.size;
	}
	return true;
}

bool
summed(const unsigned char* bytes, std::size_t n)
{
	unsigned sum = 0;
	for (std::size_t i = dataat; i < n - sumlen; i++)
		sum += bytes[i];
	return (sum & 0xFFFF) == le16(bytes + n - sumlen);
}

// The names a type spells with two bytes: a first byte, and a second
// that counts up from 'from' through the list.
struct Tokens {
	int type;
	unsigned char first, from;
	const char* names[12];
};

const Tokens tokens[] = {
    {0x01, 0x5D, 0x00, {"L1", "L2", "L3", "L4", "L5", "L6"}},
    {0x0D, 0x5D, 0x00, {"L1", "L2", "L3", "L4", "L5", "L6"}},
    {0x02, 0x5C, 0x00,
        {"[A]", "[B]", "[C]", "[D]", "[E]", "[F]", "[G]", "[H]", "[I]", "[J]"}},
    {0x03, 0x5E, 0x10,
        {"Y1", "Y2", "Y3", "Y4", "Y5", "Y6", "Y7", "Y8", "Y9", "Y0"}},
    {0x03, 0x5E, 0x20,
        {"X1T", "Y1T", "X2T", "Y2T", "X3T", "Y3T", "X4T", "Y4T", "X5T", "Y5T",
            "X6T", "Y6T"}},
    {0x03, 0x5E, 0x40, {"r1", "r2", "r3", "r4", "r5", "r6"}},
    {0x03, 0x5E, 0x80, {"u", "v", "w"}},
    {0x04, 0xAA, 0x00,
        {"Str1", "Str2", "Str3", "Str4", "Str5", "Str6", "Str7", "Str8", "Str9",
            "Str0"}},
    {0x07, 0x60, 0x00,
        {"Pic1", "Pic2", "Pic3", "Pic4", "Pic5", "Pic6", "Pic7", "Pic8", "Pic9",
            "Pic0"}},
    {0x08, 0x61, 0x00,
        {"GDB1", "GDB2", "GDB3", "GDB4", "GDB5", "GDB6", "GDB7", "GDB8", "GDB9",
            "GDB0"}},
};

// Types whose one name is fixed.
const char*
fixedname(int type)
{
	switch (type) {
	case 0x0F:
		return "Window";
	case 0x10:
		return "RclWindw";
	case 0x11:
		return "TblSet";
	default:
		return nullptr;
	}
}

// An equation (0B is the newer form of 03) names itself as 03 does.
int
basetype(int type)
{
	return type == 0x0B ? 0x03 : type;
}

bool
isnumber(int type)
{
	return type == 0x00 || type == 0x0C || (type >= 0x18 && type <= 0x21);
}

bool
islist(int type)
{
	return type == 0x01 || type == 0x0D;
}

bool
hastokens(int type)
{
	for (const Tokens& t : tokens)
		if (t.type == basetype(type))
			return true;
	return false;
}

constexpr unsigned char theta = 0x5B;

bool
isletter(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') || c == theta;
}

bool
isdigit(unsigned char c)
{
	return c >= '0' && c <= '9';
}

// Whether the n bytes at p are a calculator name: 1 to most letters,
// digits and θ, no digit first.
bool
calculatorname(const unsigned char* p, std::size_t n, std::size_t most)
{
	if (n == 0 || n > most || !isletter(p[0]))
		return false;
	for (std::size_t i = 1; i < n; i++)
		if (!isletter(p[i]) && !isdigit(p[i]))
			return false;
	return true;
}

// The length of field's name: up to its first zero byte.
std::size_t
lengthof(const unsigned char* field)
{
	std::size_t n = 0;
	while (n < namelen && field[n] != 0)
		n++;
	return n;
}

bool
zerosfrom(const unsigned char* field, std::size_t from)
{
	for (std::size_t i = from; i < namelen; i++)
		if (field[i] != 0)
			return false;
	return true;
}

// Bytes as the calculator's characters: θ for 5B if theta, printable
// ASCII as it is, anything else as \xHH.
std::string
spell(const unsigned char* p, std::size_t n, bool withtheta)
{
	static const char hex[] = "0123456789ABCDEF";
	std::string text;
	for (std::size_t i = 0; i < n; i++) {
		unsigned char c = p[i];
		if (c == theta && withtheta)
			text += "\xce\xb8";
		else if (c >= 0x20 && c < 0x7F)
			text += static_cast<char>(c);
		else
			text += {'\\', 'x', hex[c >> 4], hex[c & 15]};
	}
	return text;
}

// A name typed in UTF-8 as bytes: θ and Θ as the calculator's 5B.
std::string
typedbytes(const std::string& name)
{
	std::string bytes;
	for (std::size_t i = 0; i < name.size(); i++) {
		if (name.compare(i, 2, "\xce\xb8") == 0 ||
		    name.compare(i, 2, "\xce\x98") == 0) {
			bytes += static_cast<char>(theta);
			i++;
		} else {
			bytes += name[i];
		}
	}
	return bytes;
}

void
fill(unsigned char field[8], const std::string& bytes)
{
	std::memset(field, 0, namelen);
	std::memcpy(field, bytes.data(), std::min(bytes.size(), namelen));
}

bool
sameletters(const std::string& a, const char* b)
{
	std::size_t n = std::strlen(b);
	if (a.size() != n)
		return false;
	for (std::size_t i = 0; i < n; i++) {
		auto lower = [](char c) {
			return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
		};
		if (lower(a[i]) != lower(b[i]))
			return false;
	}
	return true;
}

// The signature that bytes begin with, if any.
const Signature*
signatureof(const unsigned char* bytes, std::size_t n)
{
	for (const Signature& s : signatures)
		if (n >= signaturelen && std::memcmp(bytes, s.bytes, 8) == 0 &&
		    (s.family != Family::variable ||
		        (bytes[8] == 0x1A && bytes[9] == 0x0A)))
			return &s;
	return nullptr;
}

} // namespace

Inspection
inspect(const unsigned char* bytes, std::size_t n)
{
	Inspection found{Family::unknown, "", Damage::none, -1, 0, {}};
	if (const Signature* s = signatureof(bytes, n)) {
		found.family = s->family;
		found.what =
		    s->family == Family::flash ? flashkind(bytes, n) : s->what;
	}
	if (found.family != Family::variable)
		return found;

	if (n > typeat)
		found.type = bytes[typeat];
	if (n >= nameat + namelen)
		std::memcpy(found.name, bytes + nameat, namelen);
	if (n < dataat + sumlen) {
		found.damage = Damage::tooshort;
		return found;
	}
	std::vector<Entry> walked;
	bool whole = walk(bytes, dataat, n - sumlen, &walked);
	found.count = static_cast<int>(walked.size());
	if (n < nameat + namelen)
		found.damage = Damage::tooshort;
	else if (le16(bytes + datalenat) != n - dataat - sumlen)
		found.damage = Damage::length;
	else if (!whole)
		found.damage = Damage::entries;
	else if (!summed(bytes, n))
		found.damage = Damage::checksum;
	return found;
}

std::vector<Entry>
entries(const unsigned char* bytes, std::size_t n)
{
	std::vector<Entry> found;
	Inspection file = inspect(bytes, n);
	if (file.family == Family::variable && file.damage == Damage::none)
		walk(bytes, dataat, n - sumlen, &found);
	return found;
}

std::string
extension(const unsigned char* bytes, std::size_t n, int type)
{
	// The letter of each type; application variables and groups are the
	// TI-83 Plus family's own.
	static const struct {
		int type;
		char letter;
		bool plusonly;
	} letters[] = {
	    {0x02, 'm', false},
	    {0x03, 'y', false},
	    {0x04, 's', false},
	    {0x05, 'p', false},
	    {0x06, 'p', false},
	    {0x07, 'i', false},
	    {0x08, 'd', false},
	    {0x0C, 'c', false},
	    {0x0F, 'w', false},
	    {0x10, 'z', false},
	    {0x11, 't', false},
	    {0x15, 'v', true},
	    {0x17, 'g', true},
	};
	const Signature* s = signatureof(bytes, n);
	if (s == nullptr || s->family != Family::variable)
		return "";
	bool plus = std::strcmp(s->bytes, "**TI83F*") == 0;
	char letter = isnumber(type) ? 'n' : islist(type) ? 'l' : '\0';
	for (const auto& l : letters)
		if (l.type == type)
			letter = !l.plusonly || plus ? l.letter : '\0';
	return letter == '\0' ? "" : s->ending + std::string(1, letter);
}

const char*
kindname(int type)
{
	if (isnumber(type))
		return "a number";
	if (islist(type))
		return "a list";
	switch (basetype(type)) {
	case 0x02:
		return "a matrix";
	case 0x03:
		return "an equation";
	case 0x04:
		return "a string";
	case 0x05:
		return "a program";
	case 0x06:
		return "a protected program";
	case 0x07:
		return "a picture";
	case 0x08:
		return "a graph database";
	case 0x0F:
		return "the window settings";
	case 0x10:
		return "saved window settings";
	case 0x11:
		return "the table settings";
	case 0x15:
		return "an application variable";
	case 0x17:
		return "a group";
	default:
		return "a variable";
	}
}

const char*
namesof(int type)
{
	if (isnumber(type))
		return "A number is named with one letter, A to Z or θ.";
	if (islist(type))
		return "A list is named L1 to L6, or ʟ and 1 to 5 of A to Z, 0 "
		       "to 9 and θ, no digit first.";
	switch (basetype(type)) {
	case 0x02:
		return "A matrix is named [A] to [J].";
	case 0x03:
		return "An equation is named Y1 to Y9 or Y0, X1T to X6T, Y1T to "
		       "Y6T, r1 to r6, u, v or w.";
	case 0x04:
		return "A string is named Str1 to Str9 or Str0.";
	case 0x05:
	case 0x06:
		return "A program is named with 1 to 8 of A to Z, 0 to 9 and θ, "
		       "no digit first.";
	case 0x07:
		return "A picture is named Pic1 to Pic9 or Pic0.";
	case 0x08:
		return "A graph database is named GDB1 to GDB9 or GDB0.";
	case 0x0F:
		return "The window settings are always named Window.";
	case 0x10:
		return "Saved window settings are always named RclWindw.";
	case 0x11:
		return "The table settings are always named TblSet.";
	case 0x15:
		return "An application variable is named with 1 to 8 letters "
		       "and digits, no digit first.";
	default:
		return "A name is 1 to 8 characters.";
	}
}

std::string
shownname(int type, const unsigned char field[8])
{
	if (const char* fixed = fixedname(type))
		return fixed;
	for (const Tokens& t : tokens)
		if (t.type == basetype(type) && field[0] == t.first &&
		    field[1] >= t.from && zerosfrom(field, 2)) {
			std::size_t i = field[1] - t.from;
			if (i < sizeof t.names / sizeof t.names[0] &&
			    t.names[i] != nullptr)
				return t.names[i];
		}
	std::size_t n = lengthof(field);
	if (islist(type)) {
		// Some files store a named list's letters without the 5D.
		const unsigned char* letters =
		    field[0] == 0x5D ? field + 1 : field;
		std::size_t count = field[0] == 0x5D ? n - (n > 0) : n;
		if (zerosfrom(field, n) && calculatorname(letters, count, 5))
			return "\xca\x9f" + spell(letters, count, true);
	}
	if (isnumber(type) && n == 1 && isletter(field[0]) &&
	    zerosfrom(field, 1))
		return spell(field, 1, true);
	// A program's and most other names are characters up to the first
	// zero; a token-named type that holds none of its tokens is shown as
	// its bytes, all but the zeros that pad them.
	if (!hastokens(type) && !isnumber(type) && !islist(type))
		return spell(field, n, true);
	std::size_t used = namelen;
	while (used > 0 && field[used - 1] == 0)
		used--;
	return spell(field, used, false);
}

Fit
namefield(int type, const std::string& name, unsigned char field[8])
{
	std::string bytes = typedbytes(name);
	fill(field, bytes);
	if (fixedname(type) != nullptr)
		return Fit::fixed;
	if (bytes.empty())
		return Fit::wrong;
	for (const Tokens& t : tokens)
		if (t.type == basetype(type))
			for (std::size_t i = 0;
			     i < sizeof t.names / sizeof t.names[0] &&
			     t.names[i] != nullptr;
			     i++)
				if (sameletters(name, t.names[i])) {
					fill(field,
					    {static_cast<char>(t.first),
					        static_cast<char>(t.from + i)});
					return Fit::exact;
				}
	auto letters = reinterpret_cast<const unsigned char*>(bytes.data());
	if (islist(type)) {
		// The calculator's small ʟ before a named list may be left out.
		std::string named = bytes.compare(0, 2, "\xca\x9f") == 0
		    ? bytes.substr(2)
		    : bytes;
		auto p = reinterpret_cast<const unsigned char*>(named.data());
		if (!calculatorname(p, named.size(), 5))
			return Fit::wrong;
		fill(field, "\x5d" + named);
		return Fit::exact;
	}
	if (isnumber(type)) {
		unsigned char c = bytes.size() == 1 ? letters[0] : 0;
		if (c >= 'a' && c <= 'z')
			c = static_cast<unsigned char>(c - 'a' + 'A');
		if (!isletter(c))
			return Fit::wrong;
		fill(field, std::string(1, static_cast<char>(c)));
		return Fit::exact;
	}
	if (hastokens(type))
		return Fit::wrong;
	// A longer name is cut to the 8 bytes the field holds; what they
	// spell is the name.
	std::size_t kept = std::min(bytes.size(), namelen);
	if (calculatorname(letters, kept, namelen))
		return Fit::exact;
	if (basetype(type) == 0x15) {
		bool plain = !isdigit(letters[0]);
		for (std::size_t i = 0; i < kept; i++) {
			unsigned char c = letters[i];
			plain = plain &&
			    (isletter(c) || isdigit(c) ||
			        (c >= 'a' && c <= 'z'));
		}
		if (plain)
			return Fit::exact;
	}
	return Fit::loose;
}
