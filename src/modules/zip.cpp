#include "zip.h"

#include "format.h"

namespace {

constexpr std::uint32_t most = 0xFFFFFFFF; // and this itself means ZIP64
constexpr std::uint32_t mostmembers = 0xFFFE;
// The most that file systems hold in a name: 255 bytes (ext4) or UTF-16
// units (NTFS, APFS), of which UTF-8 takes at least as many.
constexpr std::size_t mostname = 255;

// Version 6.3 of the format, the first to flag UTF-8 names, made on Unix:
// Info-ZIP's unzip reads the names of an archive made on MS-DOS in its
// code page, whatever the flag says. Each member is a plain file that its
// owner may write and everyone read. Stored members need version 1.0 to
// unpack.
constexpr unsigned madeby = 3 << 8 | 63;
constexpr std::uint32_t plainfile = 0100644u << 16;
constexpr unsigned needed = 10;
constexpr unsigned utf8 = 1 << 11;
constexpr unsigned stored = 0;
constexpr unsigned dostime = 0;                       // 00:00:00
constexpr unsigned dosdate = (0 << 9) | (1 << 5) | 1; // 1980-01-01

constexpr std::size_t localsize = 30;
constexpr std::size_t centralsize = 46;
constexpr std::size_t endsize = 22;

// CRC-32 eight bytes at a time: t[k][b] is the CRC of byte b followed
// by k zero bytes, so that eight lookups stand for eight rounds.
// (Plain arrays: built for size, std::array's lookups are not inlined and
// take six times as long.)
struct Crctables {
	std::uint32_t t[8][256];
};

constexpr Crctables
crctables()
{
	Crctables tables{};
	auto& t = tables.t;
	for (std::uint32_t i = 0; i < 256; i++) {
		std::uint32_t c = i;
		for (int k = 0; k < 8; k++)
			c = c & 1 ? 0xEDB88320 ^ (c >> 1) : c >> 1;
		t[0][i] = c;
	}
	for (std::size_t k = 1; k < 8; k++)
		for (std::size_t i = 0; i < 256; i++)
			t[k][i] = t[k - 1][i] >> 8 ^ t[0][t[k - 1][i] & 0xFF];
	return tables;
}

void
put16(std::string* out, std::uint32_t v)
{
	unsigned char le[2];
	putle16(le, v);
	out->append(reinterpret_cast<const char*>(le), sizeof le);
}

void
put32(std::string* out, std::uint32_t v)
{
	put16(out, v & 0xFFFF);
	put16(out, v >> 16);
}

// The code points of UTF-8 text, false unless it is UTF-8: no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool
decode(const std::string& text, std::vector<std::uint32_t>* points)
{
	points->clear();
	for (std::size_t i = 0; i < text.size();) {
		unsigned char c = static_cast<unsigned char>(text[i]);
		int more = c < 0x80         ? 0
		    : c >= 0xC2 && c < 0xE0 ? 1
		    : c >= 0xE0 && c < 0xF0 ? 2
		    : c >= 0xF0 && c < 0xF5 ? 3
		                            : -1;
		if (more < 0 ||
		    text.size() - i <= static_cast<std::size_t>(more))
			return false;
		std::uint32_t p = more == 0 ? c : c & (0x3F >> more);
		for (int k = 1; k <= more; k++) {
			unsigned char next =
			    static_cast<unsigned char>(text[i + k]);
			if ((next & 0xC0) != 0x80)
				return false;
			p = p << 6 | (next & 0x3F);
		}
		static const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
		if (p < least[more] || (p >= 0xD800 && p < 0xE000) ||
		    p > 0x10FFFF)
			return false;
		points->push_back(p);
		i += static_cast<std::size_t>(more) + 1;
	}
	return true;
}

void
encode(std::uint32_t p, std::string* out)
{
	if (p < 0x80) {
		*out += static_cast<char>(p);
		return;
	}
	static const unsigned lead[] = {0, 0xC0, 0xE0, 0xF0};
	int more = p < 0x800 ? 1 : p < 0x10000 ? 2 : 3;
	*out += static_cast<char>(lead[more] | (p >> (6 * more)));
	for (int k = more - 1; k >= 0; k--)
		*out += static_cast<char>(0x80 | (p >> (6 * k) & 0x3F));
}

bool
refused(std::uint32_t p)
{
	static const char bad[] = "/\\:*?\"<>|";
	return p < 0x20 || p == 0x7F ||
	    (p < 0x80 &&
	        std::string(bad).find(static_cast<char>(p)) !=
	            std::string::npos);
}

// Whether the name up to its first dot, less spaces before it, is one
// that Windows keeps for a device, in any letter case: CON, PRN, AUX, NUL,
// COM0 to COM9 and LPT0 to LPT9 (¹, ² and ³ too), CONIN$, CONOUT$. Its
// length if so, else 0.
std::size_t
devicename(const std::string& name)
{
	std::size_t end = name.find('.');
	std::string word = name.substr(0, end);
	std::size_t kept = word.find_last_not_of(' ') + 1;
	word.erase(kept);
	for (char& c : word)
		if (c >= 'a' && c <= 'z')
			c = static_cast<char>(c - 'a' + 'A');
	static const char* const devices[] = {
	    "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
	for (const char* d : devices)
		if (word == d)
			return kept;
	static const char* const numbered[] = {"0", "1", "2", "3", "4", "5",
	    "6", "7", "8", "9", "\xc2\xb9", "\xc2\xb2", "\xc2\xb3"};
	for (const char* port : {"COM", "LPT"})
		for (const char* n : numbered)
			if (word == std::string(port) + n)
				return kept;
	return 0;
}

// name with _ for what Windows refuses and the folder separators, without
// trailing dots and spaces, and marked if it names a device; empty if it
// cannot be a file's name.
std::string
cleaned(const std::string& name)
{
	std::vector<std::uint32_t> points;
	if (!decode(name, &points))
		return "";
	std::string clean;
	for (std::uint32_t p : points)
		encode(refused(p) ? '_' : p, &clean);
	clean.erase(clean.find_last_not_of(". ") + 1);
	if (std::size_t device = devicename(clean))
		clean.insert(device, "_");
	return clean;
}

} // namespace

std::uint32_t
crc32(const unsigned char* bytes, std::size_t n, std::uint32_t crc)
{
	static constexpr Crctables tables = crctables();
	const auto& t = tables.t;
	std::uint32_t c = crc ^ 0xFFFFFFFF;
	for (; n >= 8; bytes += 8, n -= 8) {
		std::uint32_t low = c ^
		    (bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
		        static_cast<std::uint32_t>(bytes[3]) << 24);
		c = t[7][low & 0xFF] ^ t[6][low >> 8 & 0xFF] ^
		    t[5][low >> 16 & 0xFF] ^ t[4][low >> 24] ^ t[3][bytes[4]] ^
		    t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
	}
	for (; n > 0; bytes++, n--)
		c = t[0][(c ^ *bytes) & 0xFF] ^ c >> 8;
	return c ^ 0xFFFFFFFF;
}

std::string
Names::unique(const std::string& name) const
{
	std::string clean = cleaned(name);
	if (clean.empty() || clean.size() > mostname)
		return "";
	std::string key = fold(clean);
	if (taken.count(key) == 0)
		return clean;
	// The number goes before the extension, as GAME (2).8xp; a name that
	// starts with its only dot has none.
	std::size_t dot = clean.rfind('.');
	if (dot == 0 || dot == std::string::npos)
		dot = clean.size();
	unsigned& k = tried.emplace(key, 2).first->second;
	std::string candidate;
	for (;; k++) {
		candidate = clean.substr(0, dot) + " (" + std::to_string(k) +
		    ")" + clean.substr(dot);
		if (taken.count(fold(candidate)) == 0)
			break;
	}
	return candidate.size() > mostname ? "" : candidate;
}

void
Names::take(const std::string& name)
{
	taken.insert(fold(name));
}

Added
Zip::add(const std::string& name, std::uint32_t crc, std::uint64_t size)
{
	Added added{Zipped::done, names.unique(name), ""};
	if (added.name.empty()) {
		added.status = Zipped::badname;
		return added;
	}
	if (count >= mostmembers) {
		added.status = Zipped::toomany;
		return added;
	}
	// The whole archive stays under 4 GiB, so that every offset and size
	// in it fits its field.
	std::uint64_t length = added.name.size();
	if (size >= most ||
	    offset + localsize + length + size + central.size() + centralsize +
	            length + endsize >=
	        most) {
		added.status = Zipped::toolarge;
		return added;
	}

	// The fields the two headers share, from the version needed on.
	std::string common;
	put16(&common, needed);
	put16(&common, utf8);
	put16(&common, stored);
	put16(&common, dostime);
	put16(&common, dosdate);
	put32(&common, crc);
	put32(&common, static_cast<std::uint32_t>(size)); // compressed
	put32(&common, static_cast<std::uint32_t>(size));
	put16(&common, static_cast<std::uint32_t>(length));
	put16(&common, 0); // no extra field

	put32(&added.header, 0x04034B50);
	added.header += common;
	added.header += added.name;

	put32(&central, 0x02014B50);
	put16(&central, madeby);
	central += common;
	put16(&central, 0); // no comment
	put16(&central, 0); // the first disk
	put16(&central, 0); // internal attributes
	put32(&central, plainfile);
	put32(&central, static_cast<std::uint32_t>(offset));
	central += added.name;

	names.take(added.name);
	offset += added.header.size() + size;
	count++;
	return added;
}

std::string
Zip::end() const
{
	std::string tail = central;
	put32(&tail, 0x06054B50);
	put16(&tail, 0); // this disk
	put16(&tail, 0); // the central directory's
	put16(&tail, count);
	put16(&tail, count);
	put32(&tail, static_cast<std::uint32_t>(central.size()));
	put32(&tail, static_cast<std::uint32_t>(offset));
	put16(&tail, 0); // no comment
	return tail;
}

Zipped
zip(const std::vector<Member>& members, Fold fold, std::string* archive)
{
	Zip z(fold);
	archive->clear();
	for (const Member& m : members) {
		auto bytes =
		    reinterpret_cast<const unsigned char*>(m.bytes.data());
		Added added =
		    z.add(m.name, crc32(bytes, m.bytes.size()), m.bytes.size());
		if (added.status != Zipped::done) {
			archive->clear();
			return added.status;
		}
		*archive += added.header;
		*archive += m.bytes;
	}
	*archive += z.end();
	return Zipped::done;
}
