// A group taken apart: every group among the samples and groups made here,
// split into files that are each intact and together hold the group's
// entries as they were; group objects, as a calculator sends a group, of
// every type they hold, split into a file for each; damaged groups and
// other files are refused.

#include "inspect.h"
#include "model.h"
#include "names.h"
#include "run.h"
#include "split.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const unsigned char*
bytesof(const std::string& s)
{
	return reinterpret_cast<const unsigned char*>(s.data());
}

// The entries of a file that inspect finds intact, in order; of any
// other, a backup included, none.
std::vector<Entry>
entriesof(const std::string& file)
{
	Inspection found = inspect(bytesof(file), file.size());
	return intact(found) ? found.entries : std::vector<Entry>{};
}

std::string
datasection(const std::string& file)
{
	return file.substr(55, file.size() - 57);
}

// Splits file and checks each part: intact, one variable, the file's own
// signature and comment, and an entry of the file's, the next in order.
void
checksplit(const std::string& file, std::size_t count)
{
	std::vector<std::string> parts;
	ASSERT_EQ(split(bytesof(file), file.size(), &parts), Split::done);
	std::vector<Entry> held = entriesof(file);
	ASSERT_EQ(parts.size(), count);
	ASSERT_EQ(held.size(), count);
	std::string joined;
	for (std::size_t i = 0; i < parts.size(); i++) {
		SCOPED_TRACE("part " + std::to_string(i + 1));
		const std::string& part = parts[i];
		Inspection found = inspect(bytesof(part), part.size());
		EXPECT_EQ(found.family, Family::variable);
		EXPECT_EQ(found.damage, Damage::none);
		EXPECT_EQ(found.count, 1);
		EXPECT_EQ(found.type, held[i].type);
		EXPECT_EQ(part.substr(0, 53), file.substr(0, 53));
		EXPECT_EQ(
		    datasection(part), file.substr(held[i].at, held[i].size));
		joined += datasection(part);
	}
	EXPECT_EQ(joined, datasection(file));
}

// Splits a group object and checks each part: intact, one variable of the
// signature and comment of the group's file, of an entry header as long
// as the group's, and the type, name, version, archive byte and data of
// the variable in the group.
std::vector<std::string>
checkobject(const std::string& file, std::size_t count)
{
	std::vector<std::string> parts;
	EXPECT_EQ(split(bytesof(file), file.size(), &parts), Split::done);
	Holding found = holding(bytesof(file), file.size());
	EXPECT_TRUE(found.object);
	EXPECT_TRUE(found.whole);
	EXPECT_EQ(parts.size(), count);
	EXPECT_EQ(found.held.size(), count);
	for (std::size_t i = 0; i < parts.size() && i < found.held.size();
	     i++) {
		SCOPED_TRACE("part " + std::to_string(i + 1));
		const std::string& part = parts[i];
		const Held& held = found.held[i];
		Inspection one = inspect(bytesof(part), part.size());
		EXPECT_EQ(one.family, Family::variable);
		EXPECT_EQ(one.damage, Damage::none);
		EXPECT_EQ(one.count, 1);
		EXPECT_EQ(one.type, held.type);
		EXPECT_EQ(
		    std::string(reinterpret_cast<const char*>(one.name), 8),
		    std::string(reinterpret_cast<const char*>(held.name), 8));
		EXPECT_EQ(part.substr(0, 53), file.substr(0, 53));
		std::size_t header = static_cast<unsigned char>(file[55]);
		EXPECT_EQ(static_cast<unsigned char>(part[55]), header);
		std::vector<Entry> e = entriesof(part);
		if (e.size() == 1) {
			EXPECT_EQ(part.substr(e[0].data),
			    file.substr(held.at, held.size) +
			        part.substr(part.size() - 2));
		}
	}
	return parts;
}

TEST(Split, Samples)
{
	std::string dir = samplesdir();
	if (dir.empty())
		GTEST_SKIP() << "ZIRADA_SAMPLES names no folder of samples";
	int groups = 0;
	for (const auto& entry : std::filesystem::directory_iterator(dir)) {
		std::string file = readfile(entry.path().string());
		Inspection found = inspect(bytesof(file), file.size());
		if (found.family != Family::variable)
			continue;
		SCOPED_TRACE(entry.path().filename().string());
		Holding held = holding(bytesof(file), file.size());
		if (held.object)
			checkobject(file, held.held.size());
		else
			checksplit(file, static_cast<std::size_t>(found.count));
		// Named by other people as link software names them.
		EXPECT_EQ(ending(bytesof(file), file.size()),
		    entry.path().extension().string());
		groups += entry.path().extension() == ".8xg";
	}
	EXPECT_GE(groups, 2) << "CLIBS.8xg and ABC.8xg are not in " << dir;
}

// Groups made here: TI-83 Plus entries of 13-byte headers, TI-83 ones of
// 11 (no version and flag), both in one file, and a variable whose data
// is empty.
TEST(Split, Made)
{
	std::string one = datasection(programfile("ONE", std::string(40, '1')));
	std::string two =
	    datasection(programfile("TWO", std::string("\x5b\x00\xff", 3)));
	std::string plus = programfile("ONE", "");
	// TI-83: no version and flag, a header of 11.
	std::string old =
	    std::string("\x0b\x00", 2) + one.substr(2, 11) + one.substr(15);
	std::string nodata = std::string("\x0d\x00\x00\x00", 4) +
	    one.substr(4, 11) + std::string(2, '\0');
	std::string ti83 = "**TI83**" + plus.substr(8);
	const struct {
		const char* what;
		std::string file;
		std::size_t count;
	} cases[] = {
	    {"one variable", plus, 1},
	    {"two", filed(plus, one + two), 2},
	    {"TI-83", filed(ti83, old + old + old), 3},
	    {"headers of 11 and 13", filed(plus, old + two + old), 3},
	    {"empty data", filed(plus, nodata + one), 2},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		checksplit(c.file, c.count);
	}
}

// ABC.8xg as TI Connect CE wrote it: a group object of the equation r1 and
// the window settings, each split into a file as link software writes one.
TEST(Split, ObjectSample)
{
	std::string dir = samplesdir();
	if (dir.empty())
		GTEST_SKIP() << "ZIRADA_SAMPLES names no folder of samples";
	std::string file = readfile(dir + "/ABC.8xg");
	std::vector<std::string> parts = checkobject(file, 2);
	ASSERT_EQ(parts.size(), 2u);
	Holding found = holding(bytesof(file), file.size());
	EXPECT_EQ(shownname(found.held[0].type, found.held[0].name), "r1");
	EXPECT_EQ(shownname(found.held[1].type, found.held[1].name), "Window");
	// r1 = 10sin(θ), then the window settings' 208 bytes; the archive
	// bytes are 00, the window's version 06.
	EXPECT_EQ(parts[0].substr(55, 2 + 13),
	    std::string("\x0d\x00\x06\x00"
	                "\x03\x5e\x40\x00\x00\x00"
	                "\x00\x00\x00\x00\x00",
	        15));
	EXPECT_EQ(
	    parts[0].substr(72, 6), std::string("\x04\x00\x31\x30\xc2\x5b", 6));
	EXPECT_EQ(parts[1].substr(55, 15),
	    std::string("\x0d\x00\xd2\x00\x0f\0\0\0\0\0\0\0\0\x06\x00", 15));
	EXPECT_EQ(
	    parts[1].substr(72, parts[1].size() - 74), file.substr(0x62, 210));
	for (const std::string& part : parts)
		EXPECT_EQ(ending(bytesof(part), part.size()),
		    part == parts[0] ? ".8xy" : ".8xw");
}

// Group objects made here: one of every type a group holds, each alone and
// all together; with entries of 13 bytes' headers and of 11; each part's
// name shown as the calculator shows it.
TEST(Split, Objects)
{
	std::vector<Groupable> every = everygroupable();
	std::string all;
	for (const Groupable& g : every) {
		SCOPED_TRACE(g.shown);
		all += g.held;
		std::vector<std::string> parts =
		    checkobject(groupobject(g.held), 1);
		ASSERT_EQ(parts.size(), 1u);
		const std::string& part = parts[0];
		Entry e = entriesof(part).at(0);
		EXPECT_EQ(e.type, g.type);
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.name), 8),
		    g.field);
		EXPECT_EQ(part.substr(e.data, e.at + e.size - e.data), g.data);
		// The version byte, 06 here, and the archive byte, 00.
		EXPECT_EQ(part.substr(68, 2), std::string("\x06\x00", 2));
		EXPECT_EQ(shownname(e.type, e.name), g.shown);
	}
	std::vector<std::string> parts =
	    checkobject(groupobject(all), every.size());
	std::vector<std::string> old =
	    checkobject(groupobject(all, -1, 11), every.size());
	ASSERT_EQ(old.size(), parts.size());
	for (std::size_t i = 0; i < parts.size(); i++) {
		SCOPED_TRACE(every[i].shown);
		// The same part, without the version and archive bytes.
		EXPECT_EQ(old[i].substr(57, 11), parts[i].substr(57, 11));
		EXPECT_EQ(old[i].substr(68, old[i].size() - 70),
		    parts[i].substr(70, parts[i].size() - 72));
	}
	// An empty group: nothing to split.
	checkobject(groupobject(""), 0);
	// A class set: 570 application variables named 00, 01, ... 0Z, 10,
	// ... FT, as their program names them, a digit first.
	const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
	std::string set;
	for (int i = 0; i < 570; i++) {
		std::string name{digits[i / 36], digits[i % 36]};
		set += grouped(
		    0x15, '\x02' + name, std::string("\x02\x00", 2) + name);
	}
	std::vector<std::string> many = checkobject(groupobject(set), 570);
	ASSERT_EQ(many.size(), 570u);
	EXPECT_EQ(many[0].substr(60, 8), field("00"));
	EXPECT_EQ(many[569].substr(60, 8), field("FT"));
	EXPECT_EQ(many[569].substr(74, 2), "FT");
}

// Group objects whose variables do not fill their count exactly, or of a
// type whose length cannot be told: intact files, listed as far as their
// variables can be read, and not split.
TEST(Split, ObjectsUnread)
{
	std::string a = grouped(0x05,
	    "\x01"
	    "A",
	    std::string("\x01\x00\x31", 3));
	std::string b =
	    grouped(0x00, std::string("B\0\0", 3), std::string(9, '\0'));
	std::string ab = a + b;
	const struct {
		const char* what;
		std::string file;
		std::size_t listed;
	} cases[] = {
	    {"a count one too many", groupobject(ab, ab.size() + 1), 2},
	    {"a count one too few", groupobject(ab, ab.size() - 1), 1},
	    {"a byte after the count", groupobject(ab + '\0', ab.size()), 2},
	    {"cut in a variable's header", groupobject(a + b.substr(0, 4)), 1},
	    {"a type of unknown length",
	        groupobject(a + grouped(0x09, std::string(3, '\0'), "") + b),
	        1},
	    {"a name of 9 bytes",
	        groupobject(grouped(0x05,
	                        "\x09"
	                        "ABCDEFGHI",
	                        std::string(2, '\0')) +
	            b),
	        0},
	    {"a list's name of none",
	        groupobject(
	            grouped(0x01, std::string(1, '\0'), std::string(2, '\0')) +
	            b),
	        0},
	    {"data past the count",
	        groupobject(
	            a + grouped(0x05, "\x01X", std::string("\x09\x00", 2))),
	        1},
	    {"no count",
	        filed(groupobject(""),
	            std::string(
	                "\x0d\x00\x00\x00\x17GROUP\0\0\0\0\x80\0\0", 17)),
	        0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string& file = c.file;
		Inspection found = inspect(bytesof(file), file.size());
		ASSERT_EQ(found.damage, Damage::none);
		Holding held = holding(bytesof(file), file.size());
		EXPECT_TRUE(held.object);
		EXPECT_FALSE(held.whole);
		EXPECT_EQ(held.held.size(), c.listed);
		std::vector<std::string> parts{"left from before"};
		EXPECT_EQ(split(bytesof(file), file.size(), &parts),
		    Split::unreadable);
		EXPECT_TRUE(parts.empty());
	}
}

TEST(Split, Refused)
{
	std::string one = datasection(programfile("ONE", std::string(40, '1')));
	std::string two = datasection(programfile("TWO", "\x31"));
	std::string group = filed(programfile("A", ""), one + two);
	std::string flipped = group;
	flipped[80] ^= 0x04;
	std::string header = one + two;
	header[one.size()] = 12;
	const struct {
		const char* what;
		std::string file;
		Split said;
	} cases[] = {
	    {"one bit flipped", flipped, Split::damaged},
	    {"cut short", group.substr(0, group.size() - 10), Split::damaged},
	    {"a header of 12 bytes", filed(group, header), Split::damaged},
	    {"a byte too many", group + '\0', Split::damaged},
	    {"no data section", group.substr(0, 56), Split::damaged},
	    {"flash", "**TIFL**" + std::string(100, '\0'), Split::notvariable},
	    {"text", std::string(100, 'x'), Split::notvariable},
	    {"empty", "", Split::notvariable},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<std::string> parts{"left from before"};
		EXPECT_EQ(
		    split(bytesof(c.file), c.file.size(), &parts), c.said);
		EXPECT_TRUE(parts.empty());
		EXPECT_TRUE(entriesof(c.file).empty());
	}
}

} // namespace
