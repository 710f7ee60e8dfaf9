/*
 * Works out in memory the bytes and printed text a rename should give, and builds variable files
 * and group objects as test input. Files are layered from the inside out: data goes into an entry,
 * the entry into a data section, and filed puts the section after 53 leading bytes, adding its
 * length and sum. So the section starts at offset 55 and the first entry's name at 60, offsets
 * that renamed relies on. Nothing here checks its input, and lengths over 16 bits are silently
 * cut.
 */
#include "model.h"

#include <cstdio>

namespace {

std::string
sumline(unsigned sum)
{
	// The # flag gives 0x only to nonzero values: a sum of 0 prints "0 0 0", one of 0x1234 prints
	// "0x34 0x12 4660".
	char line[64];
	std::snprintf(line, sizeof line, "Checksum: %#x %#x %u\n", sum & 0xFF,
	    sum >> 8, sum);
	return line;
}

// Sums the half-open range from to to, modulo 65536; to must not pass the end of bytes.
unsigned
sumof(const std::string& bytes, size_t from, size_t to)
{
	unsigned sum = 0;
	// Without the cast, a byte such as 0xFF would count as -1 where char is signed.
	for (size_t i = from; i < to; i++)
		sum = (sum + static_cast<unsigned char>(bytes[i])) % 65536;
	return sum;
}

} // namespace

// The download site's host is the build's (ZIRADA_SITE).
const std::string helptext =
    "zirada v1.0  - changes the internal names of ti-83(+) program files\n"
    "Usage: zirada source destination newname\n"
    "\n"
    "source:      the original file of which you want the name changed\n"
    "destination: the new file containing the renamed program\n"
    "newname:     the new name you want the program to have\n"
    "\n"
    "NOTE:\n"
    "1) The source and destination file CAN'T be the same\n"
    "2) I did NOT put any limitations on the characters in the name,\n"
    "   so it's up to you to be careful.\n"
    "\n"
    "Have fun with this program\n"
    "-- Duzurirez\n"
    "\n"
    "\n"
    "The complete package can be located at \n" ZIRADA_SITE
    "/lib/zirada.zip for dos, and\n" ZIRADA_SITE
    "/lib/zirada.tar.gz for linux\n";

Renamed
renamed(const std::string& source, const std::string& newname)
{
	// The old name at 60 to 67 and the old checksum in the last two bytes are left out. A source
	// under 70 bytes would make size - 70 wrap around.
	std::string bytes = source.substr(0, 60) + field(newname) +
	    source.substr(68, source.size() - 70);
	// Summed before the checksum is appended, so that it does not count itself.
	unsigned sum = sumof(bytes, 55, bytes.size());
	bytes += le16(sum);

	std::string out = "filesize: " + std::to_string(source.size()) + "\n";
	// The running sum is printed at the start, after the five bytes before the name, and after the
	// name. The final sum goes into out alone, since pass stops short of it.
	out += sumline(0);
	out += sumline(sumof(bytes, 55, 60));
	out += sumline(sumof(bytes, 55, 68));
	return {
	    bytes, out + sumline(sum), out, static_cast<std::uint16_t>(sum)};
}

std::string
le16(std::size_t v)
{
	// 300 gives 2C 01; 65537 gives 01 00, its higher bits lost.
	return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

std::string
entry(int type, const std::string& name, const std::string& data,
    unsigned header, char flag)
{
	// The 11 header bytes counted here are the data length (2), type (1) and name (8); the
	// header's own length is not among them.
	std::string made = le16(header) + le16(data.size()) +
	    static_cast<char>(type) + field(name);
	if (header == 13)
		made += std::string{'\0', flag}; // version, flag
	return made + le16(data.size()) + data;
}

std::string
variablefile(const std::string& data)
{
	std::string comment = "Made by the zirada tests";
	comment.resize(42, '\0');
	// The explicit 11 keeps the signature's closing zero, which a plain literal would drop; 11 +
	// 42 makes the 53 bytes that filed takes.
	return filed(std::string("**TI83F*\x1a\x0a\x00", 11) + comment, data);
}

std::string
programfile(const std::string& name, const std::string& tokens)
{
	return variablefile(entry(0x05, name, counted(tokens)));
}

std::string
filed(const std::string& file, const std::string& data)
{
	std::string made = file.substr(0, 53) + le16(data.size()) + data;
	return made + le16(sumof(made, 55, made.size()));
}

std::string
counted(const std::string& bytes)
{
	return le16(bytes.size()) + bytes;
}

std::string
field(const std::string& name)
{
	// Adding eight zeros first lets one cut serve both short and long names.
	return (name + std::string(8, '\0')).substr(0, 8);
}

std::string
grouped(int type, const std::string& name, const std::string& data,
    unsigned char version, unsigned char archive)
{
	// The address is the calculator's, of no use in a file.
	return std::string{static_cast<char>(type), '\0',
	           static_cast<char>(version), '\x53', '\x7f',
	           static_cast<char>(archive)} +
	    name + data;
}

std::string
groupobject(const std::string& variables, long count, unsigned header)
{
	// A given count replaces only this inner number, so it can disagree with the bytes that follow
	// while the entry's lengths stay true.
	std::string data =
	    le16(count < 0 ? variables.size() : static_cast<unsigned>(count)) +
	    variables;
	// Reaches the file only with a 13-byte header, as entry drops the flag for 11.
	const char archived = '\x80';
	return variablefile(entry(0x17, "GROUP", data, header, archived));
}

namespace {

// A real number, 9 bytes: sign and type, exponent, 7 bytes of digits.
std::string
real(char first)
{
	return std::string("\x00\x80", 2) + first + std::string(6, '\x11');
}

} // namespace

std::vector<Groupable>
everygroupable()
{
	const std::string one = real('\x10'), two = real('\x20');
	const std::string complex = std::string("\x0c\x80\x10", 3) +
	    std::string(6, '\0') + std::string("\x0c\x80\x20", 3) +
	    std::string(6, '\0');
	// Names held as three token bytes, and as the file's name field.
	auto tokens = [](const std::string& bytes) {
		std::string held = bytes;
		held.resize(3, '\0');
		return held;
	};
	std::vector<Groupable> all;
	auto add = [&](int type, const std::string& name, const std::string& f,
	               const std::string& data, const char* shown) {
		// The held form keeps the whole type byte, while the expected type loses its top two bits:
		// 0x45 becomes 0x05.
		all.push_back({grouped(type, name, data, 0x06, 0x00),
		    type & 0x3F, field(f), data, shown});
	};
	auto token = [&](int type, const std::string& name,
	                 const std::string& data, const char* shown) {
		add(type, tokens(name), name, data, shown);
	};
	// A list's name after its length: 5D, its letters, a closing byte.
	auto list = [&](int type, const std::string& name,
	                const std::string& data, const char* shown) {
		add(type, static_cast<char>(name.size() + 1) + name + '\0',
		    name, data, shown);
	};
	// A program's, an application variable's, a group's: its length first.
	auto named = [&](int type, const std::string& name,
	                 const std::string& data, const char* shown) {
		add(type, static_cast<char>(name.size()) + name, name, data,
		    shown);
	};
	token(0x00, "A", one, "A");
	// A list's count is of elements, not bytes: 2 stands before 18 bytes of data.
	list(0x01, std::string("\x5d\x00", 2), le16(2) + one + two, "L1");
	// The literal is split because A, B and C are hex digits and would be read as part of the
	// escape.
	list(0x01,
	    "\x5d"
	    "ABC",
	    le16(1) + one, "ʟABC");
	// Two dimension bytes, 2 and 3, stand in place of a length, so six numbers must follow.
	token(0x02, std::string("\x5c\x00", 2),
	    std::string("\x02\x03", 2) + one + two + one + two + one + two,
	    "[A]");
	token(0x03, std::string("\x5e\x10", 2), counted("\x31\x70\x58"), "Y1");
	token(0x04, std::string("\xaa\x00", 2), counted("HI"), "Str1");
	named(0x05, "PROG", counted("\xde\x2aHI\x2a"), "PROG");
	named(0x06, "ABCDEFGH", counted(""), "ABCDEFGH");
	token(0x07, std::string("\x60\x00", 2),
	    counted(std::string(756, '\x0f')), "Pic1");
	token(0x08, std::string("\x61\x00", 2),
	    counted(std::string(50, '\x01')), "GDB1");
	token(0x0B, std::string("\x5e\x41", 2), counted("\x32"), "r2");
	token(0x0C, "Z", complex, "Z");
	list(0x0D, std::string("\x5d\x01", 2), le16(1) + complex, "L2");
	token(0x0F, "", counted(std::string(208, '\0')), "Window");
	token(0x10, "", counted(std::string(208, '\1')), "RclWindw");
	token(0x11, "", counted(std::string(19, '\2')), "TblSet");
	named(0x15, "GIRL_150", counted("data"), "GIRL_150");
	// A group in a group, of one real number.
	named(0x17, "SUB", counted(counted(grouped(0x00, tokens("B"), two))),
	    "SUB");
	for (int type : {0x18, 0x19, 0x1C, 0x20, 0x21})
		token(type, "X", one, "X");
	// By far the largest item. All items are also joined in one group, so their total must stay
	// within 16 bits.
	token(0x1A, std::string("\x3c\x00", 2),
	    counted(std::string(22245, '\x03')), "Image1");
	for (int type : {0x1B, 0x1D, 0x1E, 0x1F})
		token(type, "W", complex, "W");
	// Flags in the type byte's top bits: a program still.
	named(0x45, "FLAGGED", counted("\x31"), "FLAGGED");
	return all;
}
