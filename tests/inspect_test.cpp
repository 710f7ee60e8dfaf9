// Knowing a file from its bytes: real files made by other people, files of
// every family, and damaged variants made here.

#include "inspect.h"
#include "model.h"
#include "names.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

Inspection
inspected(const std::string& bytes)
{
	return inspect(
	    reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// The samples' types, number of variables and names as the calculator
// shows them; every one is intact.
TEST(Inspect, Samples)
{
	std::string dir = samplesdir();
	if (dir.empty())
		GTEST_SKIP() << "ZIRADA_SAMPLES names no folder of samples";
	const std::map<std::string, std::tuple<int, int, std::string>> known = {
	    {"A.8xn", {0x00, 1, "A"}},
	    {"ABC.8xg", {0x17, 1, "ABC"}},
	    {"ALLTOKS.8xp", {0x05, 1, "ALLTOKS"}},
	    {"CLIBS.8xg", {0x15, 9, "LibLoad"}},
	    {"COLORZ.8xp", {0x06, 1, "COLORZ"}},
	    {"PROG02.8xp", {0x06, 1, "PROG02"}},
	    {"SETDATE.8xp", {0x05, 1, "SETDATE"}},
	    {"TESTWAIT.8xp", {0x05, 1, "TESTWAIT"}},
	    {"ZLOAD.83p", {0x05, 1, "ZLOAD"}},
	};
	int seen = 0;
	for (const auto& entry : std::filesystem::directory_iterator(dir)) {
		std::string bytes = readfile(entry.path().string());
		if (bytes.compare(0, 4, "**TI") != 0)
			continue;
		std::string name = entry.path().filename().string();
		SCOPED_TRACE(name);
		Inspection found = inspected(bytes);
		EXPECT_EQ(found.family, Family::variable);
		EXPECT_EQ(found.damage, Damage::none);
		auto it = known.find(name);
		if (it == known.end())
			continue;
		seen++;
		auto [type, count, spelled] = it->second;
		EXPECT_EQ(found.type, type);
		EXPECT_EQ(found.count, count);
		EXPECT_EQ(shownname(found.type, found.name), spelled);
	}
	EXPECT_GT(seen, 0) << "none of the known samples in " << dir;
}

// What a file is, from its signature; only the TI-83 family's are read
// further.
TEST(Inspect, Families)
{
	std::string program = programfile("PROG", "\xde\x2aHI\x2a");
	auto flash = [](char kind) {
		std::string f = "**TIFL**" + std::string(41, '\0') + kind;
		return f + std::string(100, '\0');
	};
	const struct {
		const char* what;
		std::string bytes;
		Family family;
		std::string said;
	} cases[] = {
	    {"TI-83 Plus", program, Family::variable, "ti83plus"},
	    {"TI-83", "**TI83**" + program.substr(8), Family::variable, "ti83"},
	    {"TI-82", "**TI82**" + program.substr(8), Family::variable, "ti82"},
	    {"TI-73", "**TI73**" + program.substr(8), Family::variable, "ti73"},
	    {"the byte after the signature varies",
	        program.substr(0, 10) + "\x13" + program.substr(11),
	        Family::variable, "ti83plus"},
	    {"1A 0C after it", "**TI83F*\x1a\x0c" + program.substr(10),
	        Family::variable, "ti83plus"},
	    {"00 00 after it",
	        "**TI83F*" + std::string(2, '\0') + program.substr(10),
	        Family::variable, "ti83plus"},
	    {"application", flash('\x24'), Family::flash, "app"},
	    {"operating system", flash('\x23'), Family::flash, "os"},
	    {"certificate", flash('\x25'), Family::flash, "certificate"},
	    {"TI-86", "**TI86**" + program.substr(8), Family::othercalc,
	        "ti86"},
	    {"TI-89", "**TI89**" + program.substr(8), Family::othercalc,
	        "ti89"},
	    {"TI-92", "**TI92**" + program.substr(8), Family::othercalc,
	        "ti92"},
	    {"Voyage 200", "**V200**" + program.substr(8), Family::othercalc,
	        "voyage200"},
	    {"ZIP", "PK\x03\x04\x14" + std::string(100, '\0'), Family::unknown,
	        "zip"},
	    {"an empty ZIP", "PK\x05\x06" + std::string(18, '\0'),
	        Family::unknown, "zip"},
	    {"PNG", "\x89PNG\r\n\x1a\n" + std::string(100, '\0'),
	        Family::unknown, "png"},
	    {"JPEG", "\xff\xd8\xff\xe0" + std::string(100, '\0'),
	        Family::unknown, "jpeg"},
	    {"GIF", "GIF89a" + std::string(100, '\0'), Family::unknown, "gif"},
	    {"PDF", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n" + std::string(100, '\0'),
	        Family::unknown, "pdf"},
	    {"text", std::string(100, 'x'), Family::unknown, "text"},
	    {"text in UTF-8 with line ends", "Pr\xc3\xa9nom\r\n\tDisp 1\n",
	        Family::unknown, "text"},
	    {"a program's bytes without a signature", program.substr(11),
	        Family::unknown, ""},
	    {"a signature cut short", "**TI83F*", Family::unknown, "text"},
	    {"empty", "", Family::unknown, "empty"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Inspection found = inspected(c.bytes);
		EXPECT_EQ(found.family, c.family);
		EXPECT_EQ(found.what, c.said);
		if (c.family == Family::variable) {
			EXPECT_EQ(found.damage, Damage::none);
		}
	}
}

// The ending of a file of one variable, by its family and type, for every
// type: exact complex numbers are .8xc, the CE's image .8ca, its colour
// picture .8ci, the newer equation .8xy; types that only the TI-83 Plus
// family has get none elsewhere. The samples' own endings are checked
// against it too (Split.Samples).
TEST(Inspect, Extensions)
{
	std::string plus = programfile("PROG", "\x31");
	auto family = [&](const char* signature) {
		return signature + plus.substr(8);
	};
	const std::map<int, std::string> plusendings = {
	    {0x00, ".8xn"},
	    {0x01, ".8xl"},
	    {0x02, ".8xm"},
	    {0x03, ".8xy"},
	    {0x04, ".8xs"},
	    {0x05, ".8xp"},
	    {0x06, ".8xp"},
	    {0x07, ".8xi"},
	    {0x08, ".8xd"},
	    {0x0B, ".8xy"},
	    {0x0C, ".8xc"},
	    {0x0D, ".8xl"},
	    {0x0F, ".8xw"},
	    {0x10, ".8xz"},
	    {0x11, ".8xt"},
	    {0x15, ".8xv"},
	    {0x17, ".8xg"},
	    {0x18, ".8xn"},
	    {0x19, ".8xn"},
	    {0x1A, ".8ca"},
	    {0x1B, ".8xc"},
	    {0x1C, ".8xn"},
	    {0x1D, ".8xc"},
	    {0x1E, ".8xc"},
	    {0x1F, ".8xc"},
	    {0x20, ".8xn"},
	    {0x21, ".8xn"},
	};
	const std::string ti83 = family("**TI83**");
	auto of = [](const std::string& file, int type, std::size_t size) {
		return extension(
		    reinterpret_cast<const unsigned char*>(file.data()),
		    file.size(), type, size);
	};
	for (int type = 0; type < 0x100; type++) {
		SCOPED_TRACE(type);
		auto e = plusendings.find(type);
		EXPECT_EQ(of(plus, type, 11),
		    e == plusendings.end() ? "" : e->second);
		// The TI-83 has the types up to 11 and its backup.
		std::string old = type > 0x11 && type != backuptype ? ""
		    : type == backuptype                            ? ".83b"
		    : type == 0x0B || e == plusendings.end()
		    ? ""
		    : ".83" + e->second.substr(3);
		EXPECT_EQ(of(ti83, type, 11), old);
	}
	const struct {
		std::string file;
		int type;
		std::size_t size;
		const char* ending;
	} cases[] = {
	    // A picture: black and white in 756 bytes, in colour far more.
	    {plus, 0x07, 2 + 756, ".8xi"},
	    {plus, 0x07, 2 + 21945, ".8ci"},
	    {ti83, 0x07, 2 + 21945, ".83i"},
	    {family("**TI82**"), 0x02, 11, ".82m"},
	    {family("**TI73**"), 0x01, 11, ".73l"},
	    {family("**TI82**"), backuptype, 11, ".82b"},
	    {family("**TI86**"), 0x05, 11, ""},
	    {"**TIFL**" + std::string(100, '\0'), 0x05, 11, ""},
	    {"", 0x05, 11, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(
		    c.file.substr(0, 8) + " " + std::to_string(c.type));
		EXPECT_EQ(of(c.file, c.type, c.size), c.ending);
	}
}

// The ending of a whole file: its one variable's, its data's size telling
// a colour picture, and a group's for a file of many; none for a file of
// no calculator.
TEST(Inspect, Endings)
{
	std::string program = programfile("PROG", "\x31");
	std::string data = program.substr(55, program.size() - 57);
	// An entry of type whose data is its length and length zeros.
	auto entryof = [](int type, std::size_t length) {
		return entry(type, "", counted(std::string(length, '\0')));
	};
	const struct {
		const char* what;
		std::string file;
		const char* ending;
	} cases[] = {
	    {"a program", program, ".8xp"},
	    {"two", filed(program, data + data), ".8xg"},
	    {"a TI-83 file of two",
	        "**TI83**" + filed(program, data + data).substr(8), ".83g"},
	    {"a picture", filed(program, entryof(0x07, 756)), ".8xi"},
	    {"a colour picture", filed(program, entryof(0x07, 21945)), ".8ci"},
	    {"an image", filed(program, entryof(0x1A, 22245)), ".8ca"},
	    {"cut short", program.substr(0, 60), ".8xp"},
	    {"text", std::string(100, 'x'), ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(ending(reinterpret_cast<const unsigned char*>(
		                     c.file.data()),
		              c.file.size()),
		    c.ending);
	}
}

// Damaged copies of an intact group of two variables.
TEST(Inspect, Damage)
{
	std::string one = programfile("ONE", std::string(40, '\x30'));
	std::string two = programfile("TWO", "\x31");
	// Both entries in one data section, with its length and sum.
	std::string entries =
	    one.substr(55, one.size() - 57) + two.substr(55, two.size() - 57);
	std::string group = filed(one, entries);
	std::string flipped = group;
	flipped[80] ^= 0x04;
	std::string past = entries;
	past[55 - 55 + 2] += 1; // the first data length, both copies
	past[55 - 55 + 15] += 1;
	std::string header = entries;
	header[0] = 12;
	const struct {
		const char* what;
		std::string bytes;
		Damage damage;
		int count;
	} cases[] = {
	    {"intact", group, Damage::none, 2},
	    {"one bit flipped", flipped, Damage::checksum, 2},
	    {"cut short", group.substr(0, group.size() - 10), Damage::length,
	        1},
	    {"length field wrong",
	        group.substr(0, 53) + '\x05' + group.substr(54), Damage::length,
	        2},
	    {"an entry running past the next", filed(one, past),
	        Damage::entries, 1},
	    {"a header of 12 bytes", filed(one, header), Damage::entries, 0},
	    {"no room for a name", group.substr(0, 60), Damage::tooshort, 0},
	    {"a byte short of a name and a checksum", group.substr(0, 69),
	        Damage::tooshort, 0},
	    {"no variable at all", filed(one, ""), Damage::novariables, 0},
	    {"no data section", group.substr(0, 56), Damage::tooshort, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Inspection found = inspected(c.bytes);
		EXPECT_EQ(found.family, Family::variable);
		EXPECT_EQ(found.damage, c.damage);
		EXPECT_EQ(found.count, c.count);
	}
}

// A backup of a TI-82's, TI-83's or TI-73's memory: a header of 9 bytes
// (or up to 12) with the lengths of the three blocks that follow.
std::string
backupfile(
    const char* signature, std::string header, const std::string blocks[3])
{
	std::string data = counted(header);
	for (int i = 0; i < 3; i++)
		data += counted(blocks[i]);
	return filed(
	    signature + std::string("\x1a\x0a") + '\0' + std::string(42, ' '),
	    data);
}

TEST(Inspect, Backups)
{
	const std::string blocks[] = {std::string(300, '\x11'),
	    std::string(20, '\x22'), std::string(50, '\x33')};
	auto header = [&](std::size_t n) {
		std::string h = {static_cast<char>(blocks[0].size() & 0xFF),
		    static_cast<char>(blocks[0].size() >> 8), 0x13,
		    static_cast<char>(blocks[1].size()), 0,
		    static_cast<char>(blocks[2].size()), 0, 0x00, (char)0x98};
		h.resize(n, '\0');
		return h;
	};
	std::string ti83 = backupfile("**TI83**", header(9), blocks);
	std::string flipped = ti83;
	flipped[200] ^= 1;
	std::string wrongblock = header(9);
	wrongblock[3] = 21; // the second block's length, in the header only
	std::string ti83f = backupfile("**TI83F*", header(9), blocks);
	const struct {
		const char* what;
		std::string bytes;
		Damage damage;
		const char* kind;
	} cases[] = {
	    {"TI-83", ti83, Damage::none, "backup"},
	    {"TI-82", backupfile("**TI82**", header(9), blocks), Damage::none,
	        "backup"},
	    {"TI-73, a header of 12 bytes",
	        backupfile("**TI73**", header(12), blocks), Damage::none,
	        "backup"},
	    {"one bit flipped", flipped, Damage::checksum, "backup"},
	    {"cut short", ti83.substr(0, ti83.size() - 30), Damage::length,
	        "backup"},
	    {"a block of another length than its header says",
	        backupfile("**TI83**", wrongblock, blocks), Damage::entries,
	        "backup"},
	    {"a header of 8 bytes", backupfile("**TI83**", header(8), blocks),
	        Damage::entries, "backup"},
	    {"a TI-83 Plus file holds none", ti83f, Damage::entries, "backup"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Inspection found = inspected(c.bytes);
		EXPECT_EQ(found.family, Family::variable);
		EXPECT_EQ(found.damage, c.damage);
		EXPECT_EQ(found.type, backuptype);
		EXPECT_STREQ(kindname(found.type), c.kind);
		EXPECT_STREQ(namerule(found.type), "none");
		EXPECT_EQ(shownname(found.type, found.name), "");
		unsigned char got[8];
		EXPECT_EQ(namefield(found.type, "NEW", got).fit, Fit::none);
	}
}

} // namespace
