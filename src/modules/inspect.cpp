#include "inspect.h"

#include "format.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The family is told by the first 8 bytes alone: the three after them
// (1A 0A 00 from most link programs, 1A 0C or 00 00 from others) vary
// between the programs that wrote the file.
struct Signature {
	const char* bytes;
	Family family;
	const char* what;
	bool backups; // whose type 13 is a backup of the calculator's memory
	const char* ending; // of a variable file: ".8x", then the type's letter
};

const Signature signatures[] = {
    {"**TI73**", Family::variable, "ti73", true, ".73"},
    {"**TI82**", Family::variable, "ti82", true, ".82"},
    {"**TI83**", Family::variable, "ti83", true, ".83"},
    {"**TI83F*", Family::variable, "ti83plus", false, ".8x"}, // every TI-84
    {"**TIFL**", Family::flash, "flash", false, ""},
    {"**TI85**", Family::othercalc, "ti85", false, ""},
    {"**TI86**", Family::othercalc, "ti86", false, ""},
    {"**TI89**", Family::othercalc, "ti89", false, ""},
    {"**TI92**", Family::othercalc, "ti92", false, ""},
    {"**TI92P*", Family::othercalc, "ti92plus", false, ""},
    {"**TI9X**", Family::othercalc, "voyage200", false, ""},
    {"**V200**", Family::othercalc, "voyage200", false, ""},
};

// What a file of no calculator starts with, for the page to say what it
// is instead.
struct Magic {
	const char* bytes;
	std::size_t n;
	const char* what;
};

const Magic magics[] = {
    {"PK\x03\x04", 4, "zip"},
    {"PK\x05\x06", 4, "zip"}, // an empty archive
    {"\x89PNG\r\n\x1a\n", 8, "png"},
    {"\xff\xd8\xff", 3, "jpeg"},
    {"GIF87a", 6, "gif"},
    {"GIF89a", 6, "gif"},
    {"%PDF-", 5, "pdf"},
};

// Text has no control characters but tab, line ends and form feed; bytes
// from 80 up are taken as UTF-8 or another 8-bit encoding.
bool
istext(const unsigned char* bytes, std::size_t n)
{
	for (std::size_t i = 0; i < n; i++) {
		unsigned char c = bytes[i];
		if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' &&
		        c != '\f') ||
		    c == 0x7F)
			return false;
	}
	return true;
}

const char*
foreignkind(const unsigned char* bytes, std::size_t n)
{
	if (n == 0)
		return "empty";
	for (const Magic& m : magics)
		if (n >= m.n && std::memcmp(bytes, m.bytes, m.n) == 0)
			return m.what;
	return istext(bytes, n) ? "text" : "";
}

// A flash file says what it holds in its header's data type.
const char*
flashkind(const unsigned char* bytes, std::size_t n)
{
	constexpr std::size_t kindat = 49;
	if (n <= kindat)
		return "flash";
	switch (bytes[kindat]) {
	case 0x23:
		return "os";
	case 0x24:
		return "app";
	case 0x25:
		return "certificate";
	default:
		return "flash";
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
		if (to - at < entrytypeat)
			return false;
		unsigned header = le16(bytes + at);
		unsigned length = le16(bytes + at + entrylenat);
		if (header != plainheader && header != versionedheader)
			return false;
		std::size_t again = at + entrylenat + header;
		std::size_t data = again + lengthlen;
		if (data > to || le16(bytes + again) != length ||
		    to - data < length)
			return false;
		Entry entry{
		    at, data + length - at, data, bytes[at + entrytypeat], {}};
		std::memcpy(entry.name, bytes + at + entrynameat, namelen);
		found->push_back(entry);
		at += entry.size;
	}
	return true;
}

// Walks a backup's data section, [from, to): the header's length (9 to
// 12), the first block's length, the type, the next two blocks' lengths
// and the rest of the header; then the three blocks, each its length and
// its bytes, which must match the header's and fill the section exactly.
bool
walkbackup(const unsigned char* bytes, std::size_t from, std::size_t to)
{
	if (to - from < lengthlen)
		return false;
	unsigned header = le16(bytes + from);
	if (header < backupleast || header > backupmost ||
	    to - from - lengthlen < header)
		return false;
	const unsigned char* h = bytes + from + lengthlen;
	std::size_t at = from + lengthlen + header;
	for (std::size_t lengthat : backuplengths) {
		unsigned length = le16(h + lengthat);
		if (to - at < lengthlen || le16(bytes + at) != length ||
		    to - at - lengthlen < length)
			return false;
		at += lengthlen + length;
	}
	return at == to;
}

bool
summed(const unsigned char* bytes, std::size_t n)
{
	return checksum(bytes + dataat, n - dataat - sumlen) ==
	    le16(bytes + n - sumlen);
}

// The signature that bytes begin with, if any.
const Signature*
signatureof(const unsigned char* bytes, std::size_t n)
{
	for (const Signature& s : signatures)
		if (n >= signaturelen && std::memcmp(bytes, s.bytes, 8) == 0)
			return &s;
	return nullptr;
}

} // namespace

Inspection
inspect(const unsigned char* bytes, std::size_t n)
{
	Inspection found{Family::unknown, "", Damage::none, -1, 0, {}, {}};
	bool backups = false;
	if (const Signature* s = signatureof(bytes, n)) {
		found.family = s->family;
		found.what =
		    s->family == Family::flash ? flashkind(bytes, n) : s->what;
		backups = s->backups;
	}
	if (found.family == Family::unknown)
		found.what = foreignkind(bytes, n);
	if (found.family != Family::variable)
		return found;

	if (n > typeat)
		found.type = bytes[typeat];
	bool backup = backups && found.type == backuptype;
	if (n >= nameat + namelen && !backup)
		std::memcpy(found.name, bytes + nameat, namelen);
	if (n < dataat + sumlen) {
		found.damage = Damage::tooshort;
		return found;
	}
	std::size_t end = n - sumlen;
	bool whole = backup ? walkbackup(bytes, dataat, end)
	                    : walk(bytes, dataat, end, &found.entries);
	found.count = backup ? 1 : static_cast<int>(found.entries.size());
	bool length = le16(bytes + datalenat) == n - dataat - sumlen;
	if (whole && length && found.count == 0)
		found.damage = Damage::novariables;
	else if (n < minsize)
		found.damage = Damage::tooshort;
	else if (!length)
		found.damage = Damage::length;
	else if (!whole)
		found.damage = Damage::entries;
	else if (!summed(bytes, n))
		found.damage = Damage::checksum;
	return found;
}

namespace {

// The ending that link software gives a file of one variable of each
// type, after its family's ".8x" or ".83" (two letters in place of its
// last: ".8ca"): one table for every file the page names. Types that only
// the TI-83 Plus family has (application variables, groups, the CE's
// numbers and images) have none elsewhere.
struct Ending {
	int type;
	const char* letters;
	bool plusonly;
};

const Ending endings[] = {
    {0x00, "n", false},
    {0x01, "l", false},
    {0x02, "m", false},
    {0x03, "y", false},
    {0x04, "s", false},
    {0x05, "p", false},
    {0x06, "p", false},
    {0x07, "i", false},
    {0x08, "d", false},
    {0x0B, "y", true},
    {0x0C, "c", false},
    {0x0D, "l", false},
    {0x0F, "w", false},
    {0x10, "z", false},
    {0x11, "t", false},
    {backuptype, "b", false}, // where it is a backup
    {0x15, "v", true},
    {0x17, "g", true},
    {0x18, "n", true},
    {0x19, "n", true},
    {0x1A, "ca", true},
    {0x1B, "c", true},
    {0x1C, "n", true},
    {0x1D, "c", true},
    {0x1E, "c", true},
    {0x1F, "c", true},
    {0x20, "n", true},
    {0x21, "n", true},
};

// A picture of the TI-84 Plus C and CE, in colour, holds far more than a
// black-and-white one's 756 bytes (after its length), and is their own
// kind of file.
constexpr std::size_t monochrome = 2 + 756;

} // namespace

std::string
extension(const unsigned char* bytes, std::size_t n, int type, std::size_t size)
{
	const Signature* s = signatureof(bytes, n);
	if (s == nullptr || s->family != Family::variable)
		return "";
	bool plus = std::strcmp(s->bytes, "**TI83F*") == 0;
	if (type == backuptype && !s->backups)
		return "";
	auto with = [&](const char* letters) {
		std::string family = s->ending;
		return family.substr(
		           0, family.size() + 1 - std::strlen(letters)) +
		    letters;
	};
	if (type == 0x07 && plus && size > monochrome)
		return with("ci");
	for (const Ending& e : endings)
		if (e.type == type)
			return !e.plusonly || plus ? with(e.letters) : "";
	return "";
}

std::string
ending(const unsigned char* bytes, std::size_t n)
{
	Inspection file = inspect(bytes, n);
	if (file.family != Family::variable)
		return "";
	if (file.count > 1)
		return signatureof(bytes, n)->ending + std::string("g");
	const std::vector<Entry>& read = file.entries;
	std::size_t size =
	    read.empty() ? 0 : read[0].at + read[0].size - read[0].data;
	return extension(bytes, n, file.type, size);
}
