#include "unzip.h"

#include "inflate.h"
#include "inspect.h"
#include "zip.h"

#include <cstring>

namespace {

constexpr std::uint32_t localsig = 0x04034B50;
constexpr std::uint32_t centralsig = 0x02014B50;
constexpr std::uint32_t endsig = 0x06054B50;
constexpr std::uint32_t end64sig = 0x06064B50;
constexpr std::uint32_t locatorsig = 0x07064B50;
constexpr std::size_t localsize = 30;
constexpr std::size_t centralsize = 46;
constexpr std::size_t endsize = 22;
constexpr std::size_t locatorsize = 20;
constexpr std::size_t end64size = 56;
constexpr std::uint32_t most = 0xFFFFFFFF; // a field that ZIP64 holds
constexpr unsigned encrypted = 1 << 0;
constexpr unsigned strong = 1 << 6;
constexpr unsigned utf8 = 1 << 11;
constexpr unsigned stored = 0;
constexpr unsigned deflated = 8;
constexpr unsigned aes = 99; // WinZip's encryption, given as a method
constexpr unsigned zip64extra = 0x0001;
constexpr unsigned unicodepath = 0x7075;   // Info-ZIP's UTF-8 name
constexpr unsigned onunix = 3, onmac = 19; // the systems archives are made on

// The archive's bytes, read where they are and never past them.
struct Bytes {
	const unsigned char* p;
	std::size_t n;

	bool has(std::uint64_t at, std::uint64_t size) const
	{
		return at <= n && size <= n - at;
	}
	std::uint64_t le(std::uint64_t at, int size) const
	{
		std::uint64_t v = 0;
		for (int k = size - 1; k >= 0; k--)
			v = v << 8 | p[at + k];
		return v;
	}
};

// What the archive's end says: where its directory is, and how many
// members it lists.
struct End {
	std::uint64_t count, size, offset, at; // at: where the end begins
};

// The end record, and ZIP64's in its stead where the archive has one. It
// is the last of the archive's bytes but for its comment.
Opened
findend(const Bytes& b, End* end)
{
	if (b.n < endsize)
		return Opened::noend;
	std::size_t at = b.n - endsize;
	for (;; at--) {
		if (b.le(at, 4) == endsig &&
		    at + endsize + b.le(at + 20, 2) == b.n)
			break;
		if (at == 0 || b.n - at >= endsize + 0xFFFF)
			return Opened::noend;
	}
	if (b.le(at + 4, 2) != 0 || b.le(at + 6, 2) != 0)
		return Opened::damaged; // one of several disks
	*end = {b.le(at + 10, 2), b.le(at + 12, 4), b.le(at + 16, 4), at};
	if (at < locatorsize || b.le(at - locatorsize, 4) != locatorsig)
		return Opened::done;
	std::uint64_t at64 = b.le(at - locatorsize + 8, 8);
	if (!b.has(at64, end64size) || at64 + end64size > at - locatorsize ||
	    b.le(at64, 4) != end64sig || b.le(at64 + 16, 4) != 0 ||
	    b.le(at64 + 20, 4) != 0)
		return Opened::damaged;
	*end = {
	    b.le(at64 + 32, 8), b.le(at64 + 40, 8), b.le(at64 + 48, 8), at64};
	return Opened::done;
}

// A member as the directory lists it.
struct Listed {
	unsigned madeby, flags, method;
	std::uint32_t crc;
	std::uint64_t packed, size, offset;
	std::string name;    // its bytes, as they stand
	std::string unicode; // Info-ZIP's UTF-8 for them, if any
};

// The fields ZIP64 moves into an extra field, in its order, where their
// own hold all ones; Info-ZIP's UTF-8 name, if it names these bytes.
bool
extras(const Bytes& b, std::uint64_t at, std::uint64_t n, Listed* m)
{
	std::uint64_t* wide[] = {&m->size, &m->packed, &m->offset};
	for (std::uint64_t end = at + n; at + 4 <= end;) {
		unsigned id = static_cast<unsigned>(b.le(at, 2));
		std::uint64_t size = b.le(at + 2, 2);
		at += 4;
		if (size > end - at)
			return false;
		std::uint64_t field = at;
		if (id == zip64extra) {
			for (std::uint64_t* v : wide) {
				if (*v != most)
					continue;
				if (field + 8 > at + size)
					return false;
				*v = b.le(field, 8);
				field += 8;
			}
		}
		const unsigned char* name =
		    reinterpret_cast<const unsigned char*>(m->name.data());
		if (id == unicodepath && size >= 5 && b.p[at] == 1 &&
		    b.le(at + 1, 4) == crc32(name, m->name.size()))
			m->unicode.assign(
			    reinterpret_cast<const char*>(b.p + at + 5),
			    static_cast<std::size_t>(size - 5));
		at += size;
	}
	return true;
}

// The directory's members, in its order; false unless it lies where the
// end says, exactly filled by the members it counts.
bool
directory(const Bytes& b, const End& end, std::vector<Listed>* list)
{
	if (end.offset > end.at || end.size != end.at - end.offset)
		return false;
	std::uint64_t at = end.offset;
	for (std::uint64_t k = 0; k < end.count; k++) {
		if (at + centralsize > end.at || b.le(at, 4) != centralsig)
			return false;
		Listed m{static_cast<unsigned>(b.le(at + 4, 2)),
		    static_cast<unsigned>(b.le(at + 8, 2)),
		    static_cast<unsigned>(b.le(at + 10, 2)),
		    static_cast<std::uint32_t>(b.le(at + 16, 4)),
		    b.le(at + 20, 4), b.le(at + 24, 4), b.le(at + 42, 4), "",
		    ""};
		std::uint64_t namelen = b.le(at + 28, 2);
		std::uint64_t extralen = b.le(at + 30, 2);
		std::uint64_t next =
		    at + centralsize + namelen + extralen + b.le(at + 32, 2);
		if (next > end.at || b.le(at + 34, 2) != 0)
			return false;
		m.name.assign(reinterpret_cast<const char*>(b.p + at + 46),
		    static_cast<std::size_t>(namelen));
		if (!extras(b, at + centralsize + namelen, extralen, &m))
			return false;
		list->push_back(m);
		at = next;
	}
	return at == end.at;
}

// The length of the UTF-8 character that starts at s[i], 0 if none does:
// no overlong forms, surrogates or code points past U+10FFFF.
std::size_t
charat(const std::string& s, std::size_t i)
{
	unsigned c = static_cast<unsigned char>(s[i]);
	std::size_t more = c < 0x80 ? 0
	    : c >= 0xC2 && c < 0xE0 ? 1
	    : c >= 0xE0 && c < 0xF0 ? 2
	    : c >= 0xF0 && c < 0xF5 ? 3
	                            : 4;
	if (more == 4 || s.size() - i <= more)
		return 0;
	unsigned second = more > 0 ? static_cast<unsigned char>(s[i + 1]) : 0;
	if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second >= 0xA0) ||
	    (c == 0xF0 && second < 0x90) || (c == 0xF4 && second >= 0x90))
		return 0;
	for (std::size_t k = 1; k <= more; k++)
		if ((s[i + k] & 0xC0) != 0x80)
			return 0;
	return more + 1;
}

bool
isutf8(const std::string& s)
{
	for (std::size_t i = 0, n; i < s.size(); i += n)
		if ((n = charat(s, i)) == 0)
			return false;
	return true;
}

// The IBM PC's characters from 80 up, which ZIP names hold unless
// flagged as UTF-8.
const char* const cp437[128] = {"Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê",
    "ë", "è", "ï", "î", "ì", "Ä", "Å", "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù",
    "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ", "á", "í", "ó", "ú", "ñ", "Ñ", "ª",
    "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»", "░", "▒", "▓", "│", "┤", "╡",
    "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐", "└", "┴", "┬", "├", "─",
    "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧", "╨", "╤", "╥", "╙",
    "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀", "α", "ß", "Γ",
    "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩", "≡", "±",
    "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■",
    "\xc2\xa0"};

// The member's name in UTF-8, its folders split by /. Unflagged names are
// code page 437, but where the archive was made on Unix or macOS, whose
// archivers write the system's own UTF-8 unflagged (as Info-ZIP's unzip
// and macOS read them).
std::string
pathof(const Listed& m)
{
	std::string path;
	unsigned system = m.madeby >> 8;
	if (m.flags & utf8 || !m.unicode.empty() ||
	    ((system == onunix || system == onmac) && isutf8(m.name)))
		path = m.unicode.empty() ? m.name : m.unicode;
	else
		for (char c : m.name)
			path += c & 0x80 ? cp437[c & 0x7F] : std::string(1, c);
	// Bytes that are no character are shown as one that says so.
	std::string shown;
	for (std::size_t i = 0, n; i < path.size(); i += n ? n : 1) {
		n = charat(path, i);
		shown += n ? path.substr(i, n) : "\xef\xbf\xbd";
	}
	for (char& c : shown)
		if (c == '\\')
			c = '/';
	return shown;
}

// The shared bounds of an archive and the ZIP inside it.
struct Budget {
	std::uint64_t unpacked = mostunpacked;
	std::size_t members = mostmembers;
};

Opened open(const Bytes& b, const std::string& within, int depth,
    Budget* budget, std::vector<Found>* found);

// Where the member's data lies, as its own header says, if that matches
// the directory.
Fault
locate(const Bytes& b, std::uint64_t end, const Listed& m, std::uint64_t* at)
{
	// The offset may be any 64 bits that ZIP64 gives.
	if (m.offset > end || end - m.offset < localsize ||
	    b.le(m.offset, 4) != localsig)
		return Fault::mismatch;
	unsigned flags = static_cast<unsigned>(b.le(m.offset + 6, 2));
	std::uint64_t namelen = b.le(m.offset + 26, 2);
	std::uint64_t data =
	    m.offset + localsize + namelen + b.le(m.offset + 28, 2);
	// A member written as it was packed gives its CRC-32 and sizes after
	// its data (flag 3), and zeros here.
	bool after = flags & 1 << 3;
	std::uint64_t crc = b.le(m.offset + 14, 4);
	std::uint64_t packed = b.le(m.offset + 18, 4);
	std::uint64_t size = b.le(m.offset + 22, 4);
	if (data > end || b.le(m.offset + 8, 2) != m.method ||
	    (flags & encrypted) != (m.flags & encrypted) ||
	    namelen != m.name.size() ||
	    std::memcmp(b.p + m.offset + localsize, m.name.data(),
	        m.name.size()) != 0 ||
	    (!after &&
	        (crc != m.crc || (packed != most && packed != m.packed) ||
	            (size != most && size != m.size))))
		return Fault::mismatch;
	if (m.packed > end - data)
		return Fault::cut;
	*at = data;
	return Fault::none;
}

// Takes the member out, into out (whole if keep, else as inflate's window
// keeps it), if it is what the directory says.
Fault
takeout(
    const Bytes& b, const Listed& m, std::uint64_t at, bool keep, Unpacked* out)
{
	const unsigned char* data = b.p + at;
	std::size_t packed = static_cast<std::size_t>(m.packed);
	*out = Unpacked{};
	out->keep = keep;
	if (m.method == stored) {
		if (m.packed != m.size)
			return Fault::mismatch;
		out->size = m.size;
		out->crc = crc32(data, packed);
		if (keep)
			out->bytes.assign(
			    reinterpret_cast<const char*>(data), packed);
		else
			out->first.assign(reinterpret_cast<const char*>(data),
			    packed < firstsize ? packed : firstsize);
	} else {
		std::size_t used;
		switch (inflate(data, packed, m.size, out, &used)) {
		case Inflated::cut:
			return Fault::cut;
		case Inflated::damaged:
			return Fault::damaged;
		case Inflated::toolong:
			return Fault::mismatch;
		case Inflated::done:
			break;
		}
		if (out->size != m.size)
			return Fault::mismatch;
	}
	return out->crc == m.crc ? Fault::none : Fault::crc;
}

// One member, as found: taken out if it is a calculator file, opened if a
// ZIP (once), and for any other only its start kept, to say what it is.
void
member(const Bytes& b, std::uint64_t end, const Listed& m,
    const std::string& within, int depth, Budget* budget,
    std::vector<Found>* found)
{
	Found f;
	f.path = pathof(m);
	f.within = within;
	f.method = m.method;
	f.size = m.size;
	f.crc = m.crc;
	std::uint64_t at = 0;
	Unpacked out;
	if (m.flags & (encrypted | strong) || m.method == aes)
		f.fault = Fault::encrypted;
	else if (m.method != stored && m.method != deflated)
		f.fault = Fault::method;
	else if (m.size > mostmember)
		f.fault = Fault::toolarge;
	else if ((f.fault = locate(b, end, m, &at)) == Fault::none)
		f.fault = takeout(b, m, at, false, &out);
	if (f.fault != Fault::none) {
		found->push_back(f);
		return;
	}
	const std::string& first = out.first;
	Inspection is = inspect(
	    reinterpret_cast<const unsigned char*>(first.data()), first.size());
	f.what = is.what;
	f.calculator = is.family != Family::unknown;
	bool archive = std::strcmp(is.what, "zip") == 0;
	if (f.calculator || archive)
		takeout(b, m, at, true, &out);
	if (f.calculator)
		f.bytes = std::move(out.bytes);
	if (!archive) {
		found->push_back(std::move(f));
		return;
	}
	if (depth > 0) {
		f.fault = Fault::deeper;
		found->push_back(f);
		return;
	}
	std::size_t self = found->size();
	found->push_back(f);
	Bytes inner{reinterpret_cast<const unsigned char*>(out.bytes.data()),
	    out.bytes.size()};
	std::vector<Found> held;
	Opened opened = open(inner, f.path, depth + 1, budget, &held);
	if (opened != Opened::done) {
		(*found)[self].fault = Fault::archive;
		(*found)[self].opened = opened;
		return;
	}
	for (Found& h : held)
		found->push_back(std::move(h));
}

bool
skipped(const std::string& name)
{
	// Folders, and the resource forks that macOS adds and hides.
	return (!name.empty() && (name.back() == '/' || name.back() == '\\')) ||
	    name.compare(0, 9, "__MACOSX/") == 0;
}

Opened
open(const Bytes& b, const std::string& within, int depth, Budget* budget,
    std::vector<Found>* found)
{
	End end;
	Opened opened = findend(b, &end);
	if (opened != Opened::done)
		return opened;
	if (end.count > budget->members)
		return Opened::toomany;
	std::vector<Listed> list;
	if (!directory(b, end, &list))
		return Opened::damaged;
	// Each member is bounded by its size in the directory, so that the
	// sum of those read is the most the archive can unpack to.
	std::uint64_t unpacked = 0;
	for (const Listed& m : list)
		if (!skipped(m.name) && m.size <= mostmember)
			unpacked += m.size;
	if (unpacked > budget->unpacked)
		return Opened::toolarge;
	budget->unpacked -= unpacked;
	budget->members -= list.size();
	for (const Listed& m : list)
		if (!skipped(m.name))
			member(b, end.offset, m, within, depth, budget, found);
	return Opened::done;
}

} // namespace

Unzipped
unzip(const unsigned char* archive, std::size_t n)
{
	Unzipped u;
	Budget budget;
	u.opened = open(Bytes{archive, n}, "", 0, &budget, &u.found);
	if (u.opened != Opened::done)
		u.found.clear();
	return u;
}
