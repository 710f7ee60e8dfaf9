// A group taken apart: every group among the samples and groups made here,
// split into files that are each intact and together hold the group's
// entries as they were; damaged groups and other files are refused.

#include "inspect.h"
#include "model.h"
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
	std::vector<Entry> held = entries(bytesof(file), file.size());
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

TEST(Split, Samples)
{
	const char* dir = std::getenv("ZIRADA_SAMPLES");
	if (dir == nullptr)
		GTEST_SKIP() << "ZIRADA_SAMPLES names no folder of samples";
	int groups = 0;
	for (const auto& entry : std::filesystem::directory_iterator(dir)) {
		std::string file = readfile(entry.path().string());
		Inspection found = inspect(bytesof(file), file.size());
		if (found.family != Family::variable)
			continue;
		SCOPED_TRACE(entry.path().filename().string());
		checksplit(file, static_cast<std::size_t>(found.count));
		// Named by other people as link software names them.
		if (found.count == 1) {
			EXPECT_EQ(
			    extension(bytesof(file), file.size(), found.type),
			    entry.path().extension().string());
		}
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
		EXPECT_TRUE(entries(bytesof(c.file), c.file.size()).empty());
	}
}

} // namespace
