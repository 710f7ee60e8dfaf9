// Knowing a file from its bytes: real files made by other people, files of
// every family, damaged variants made here, and the calculator's spelling
// of each type's names.

#include "inspect.h"
#include "model.h"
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

std::string
field(const std::string& bytes)
{
	std::string f = bytes;
	f.resize(8, '\0');
	return f;
}

std::string
shown(int type, const std::string& bytes)
{
	return shownname(
	    type, reinterpret_cast<const unsigned char*>(field(bytes).data()));
}

// The samples' types, number of variables and names as the calculator
// shows them; every one is intact.
TEST(Inspect, Samples)
{
	const char* dir = std::getenv("ZIRADA_SAMPLES");
	if (dir == nullptr)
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
	    {"TI-83 Plus", program, Family::variable, "TI-83 Plus"},
	    {"TI-83", "**TI83**" + program.substr(8), Family::variable,
	        "TI-83"},
	    {"TI-82", "**TI82**" + program.substr(8), Family::variable,
	        "TI-82"},
	    {"TI-73", "**TI73**" + program.substr(8), Family::variable,
	        "TI-73"},
	    {"the byte after the signature varies",
	        program.substr(0, 10) + "\x13" + program.substr(11),
	        Family::variable, "TI-83 Plus"},
	    {"no 1A 0A after it", "**TI83F*\x1a\x0b" + program.substr(10),
	        Family::unknown, ""},
	    {"application", flash('\x24'), Family::flash,
	        "a flash application"},
	    {"operating system", flash('\x23'), Family::flash,
	        "an operating system"},
	    {"certificate", flash('\x25'), Family::flash, "a certificate"},
	    {"TI-86", "**TI86**" + program.substr(8), Family::othercalc,
	        "a TI-86 file"},
	    {"TI-89", "**TI89**" + program.substr(8), Family::othercalc,
	        "a TI-89 file"},
	    {"TI-92", "**TI92**" + program.substr(8), Family::othercalc,
	        "a TI-92 file"},
	    {"PNG", "\x89PNG\r\n\x1a\n" + std::string(100, '\0'),
	        Family::unknown, ""},
	    {"text", std::string(100, 'x'), Family::unknown, ""},
	    {"empty", "", Family::unknown, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Inspection found = inspected(c.bytes);
		EXPECT_EQ(found.family, c.family);
		EXPECT_EQ(found.what, c.said);
	}
}

// The ending of a file of one variable, by its family and type; the
// samples' own endings are checked against it too (Split.Samples).
TEST(Inspect, Extensions)
{
	std::string plus = programfile("PROG", "\x31");
	auto family = [&](const char* signature) {
		return signature + plus.substr(8);
	};
	const struct {
		std::string file;
		int type;
		const char* ending;
	} cases[] = {
	    {plus, 0x05, ".8xp"},
	    {plus, 0x06, ".8xp"},
	    {plus, 0x15, ".8xv"},
	    {plus, 0x17, ".8xg"},
	    {plus, 0x00, ".8xn"},
	    {plus, 0x0C, ".8xc"},
	    {plus, 0x0D, ".8xl"},
	    {plus, 0x0F, ".8xw"},
	    {plus, 0x11, ".8xt"},
	    {plus, 0x09, ""},
	    {family("**TI83**"), 0x05, ".83p"},
	    {family("**TI83**"), 0x15, ""},
	    {family("**TI82**"), 0x02, ".82m"},
	    {family("**TI73**"), 0x01, ".73l"},
	    {family("**TI86**"), 0x05, ""},
	    {"**TIFL**" + std::string(100, '\0'), 0x05, ""},
	    {"", 0x05, ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(
		    c.file.substr(0, 8) + " " + std::to_string(c.type));
		EXPECT_EQ(extension(reinterpret_cast<const unsigned char*>(
		                        c.file.data()),
		              c.file.size(), c.type),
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

// Each type's name field as the calculator shows it, and back: what is
// typed its way gives those bytes.
TEST(Names, EachTypeSpelledTheCalculatorsWay)
{
	const struct {
		int type;
		std::string bytes;
		const char* spelled;
	} cases[] = {
	    {0x05,
	        "\x5b"
	        "ETA",
	        "θETA"},
	    {0x06, "PROG02", "PROG02"},
	    {0x05, "TESTWAIT", "TESTWAIT"},
	    {0x15, "LibLoad", "LibLoad"},
	    {0x15, "TICSfile", "TICSfile"},
	    {0x00, "A", "A"},
	    {0x0C, "\x5b", "θ"},
	    {0x1B, "Z", "Z"},
	    {0x01, "\x5d\x00", "L1"},
	    {0x01, "\x5d\x05", "L6"},
	    {0x0D,
	        "\x5d"
	        "ABC",
	        "ʟABC"},
	    {0x01, "ABC", "ʟABC"},
	    {0x01,
	        "\x5d\x5b"
	        "1",
	        "ʟθ1"},
	    {0x02, "\x5c\x01", "[B]"},
	    {0x02, "\x5c\x09", "[J]"},
	    {0x03, "\x5e\x10", "Y1"},
	    {0x03, "\x5e\x19", "Y0"},
	    {0x0B, "\x5e\x20", "X1T"},
	    {0x03, "\x5e\x2b", "Y6T"},
	    {0x03, "\x5e\x45", "r6"},
	    {0x03, "\x5e\x82", "w"},
	    {0x04, "\xaa\x00", "Str1"},
	    {0x04, "\xaa\x09", "Str0"},
	    {0x07, "\x60\x00", "Pic1"},
	    {0x08, "\x61\x09", "GDB0"},
	    {0x0F, "Window", "Window"},
	    {0x10, "RclWindw", "RclWindw"},
	    {0x11, "TblSet", "TblSet"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.spelled);
		EXPECT_EQ(shown(c.type, c.bytes), c.spelled);
		if (c.type >= 0x0F && c.type <= 0x11)
			continue;
		unsigned char got[8];
		std::string spelled = c.spelled;
		if (c.type == 0x01 && c.bytes == "ABC")
			continue; // typed back with its 5D
		EXPECT_EQ(namefield(c.type, spelled, got), Fit::exact);
		EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 8),
		    field(c.bytes));
	}
}

// Bytes no spelling covers are shown as bytes.
TEST(Names, OtherBytesShownAsBytes)
{
	EXPECT_EQ(shown(0x04, "\xaa\x0c"), "\\xAA\\x0C");
	EXPECT_EQ(shown(0x07, "MYPIC"), "MYPIC");
	EXPECT_EQ(shown(0x05,
	              "\x01"
	              "AB"),
	    "\\x01AB");
	EXPECT_EQ(shown(0x02, std::string("\x5c\x00\x01", 3)), "\\\\x00\\x01");
	EXPECT_EQ(shown(0x30,
	              "\x5b"
	              "A"),
	    "θA");
}

// How typed names fit each type: what gets a note, what needs Rename
// anyway, and the bytes each gives.
TEST(Names, TypedNamesFitOrNot)
{
	const struct {
		int type;
		const char* typed;
		Fit fit;
		std::string bytes;
	} cases[] = {
	    {0x05, "WORLD", Fit::exact, "WORLD"},
	    {0x05, "θETA", Fit::exact,
	        "\x5b"
	        "ETA"},
	    {0x05, "ΘΘ", Fit::exact, "\x5b\x5b"},
	    {0x05, "abc", Fit::loose, "abc"},
	    {0x05, "1ABC", Fit::loose, "1ABC"},
	    {0x05, "ABCDEFGHIJ", Fit::exact, "ABCDEFGH"},
	    {0x05, "ABCDEFG1é", Fit::exact, "ABCDEFG1"},
	    {0x05, "é", Fit::loose, "\xc3\xa9"},
	    {0x05, "", Fit::wrong, ""},
	    {0x15, "LibLoad", Fit::exact, "LibLoad"},
	    {0x15, "my file", Fit::loose, "my file"},
	    {0x07, "MYPIC", Fit::wrong, "MYPIC"},
	    {0x07, "pic3", Fit::exact, "\x60\x02"},
	    {0x04, "Str0", Fit::exact, "\xaa\x09"},
	    {0x01, "L2", Fit::exact, "\x5d\x01"},
	    {0x01, "ʟNAMES", Fit::exact,
	        "\x5d"
	        "NAMES"},
	    {0x01, "NAMES", Fit::exact,
	        "\x5d"
	        "NAMES"},
	    {0x01, "TOOLONG", Fit::wrong, "TOOLONG"},
	    {0x01, "1A", Fit::wrong, "1A"},
	    {0x02, "[K]", Fit::wrong, "[K]"},
	    {0x00, "b", Fit::exact, "B"},
	    {0x00, "AB", Fit::wrong, "AB"},
	    {0x0F, "Window", Fit::fixed, "Window"},
	    {0x11, "X", Fit::fixed, "X"},
	    {0x30, "ANY", Fit::exact, "ANY"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.typed);
		unsigned char got[8];
		EXPECT_EQ(namefield(c.type, c.typed, got), c.fit);
		EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 8),
		    field(c.bytes));
	}
}

} // namespace
