// One ZIP of many files: read back by Python's zipfile and Info-ZIP's
// unzip, the same bytes each time, names that never clash, and archives
// that the format cannot hold refused.

#include "model.h"
#include "run.h"
#include "zip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Reads the archive as Python's zipfile does, member by member: the names
// and bytes expected, each name flagged UTF-8, stored, dated 1980-01-01.
const char readback[] = R"(import os, sys, zipfile
folder = sys.argv[1]
with open(os.path.join(folder, 'names'), encoding='utf-8') as f:
    names = f.read().split('\n')
with zipfile.ZipFile(os.path.join(folder, 'all.zip')) as z:
    if z.testzip() is not None:
        sys.exit('a bad member')
    infos = z.infolist()
    if [i.filename for i in infos] != names:
        sys.exit('names: %r' % [i.filename for i in infos])
    for k, i in enumerate(infos):
        with open(os.path.join(folder, str(k)), 'rb') as f:
            want = f.read()
        if (not i.flag_bits & 0x800 or i.compress_type != zipfile.ZIP_STORED
                or i.date_time != (1980, 1, 1, 0, 0, 0) or z.read(i) != want):
            sys.exit('member %d, %s' % (k, i.filename))
)";

// Keys of names as their letter case folded in ASCII: which names are
// one is the page's to decide (its browser's Unicode tables); what the
// archive does with them is tested here.
std::string
asciifold(const std::string& name)
{
	std::string key = name;
	for (char& c : key)
		if (c >= 'A' && c <= 'Z')
			c = static_cast<char>(c - 'A' + 'a');
	return key;
}

TEST(Zip, ReadBack)
{
#ifdef _WIN32
	GTEST_SKIP() << "Python and unzip are read on POSIX systems";
#else
	if (shell("command -v python3 >/dev/null && command -v unzip "
	          ">/dev/null") != 0)
		GTEST_SKIP() << "no python3 or unzip";
	std::string all;
	for (int c = 0; c < 256; c++)
		all += static_cast<char>(c);
	const std::vector<Member> members = {
	    {"GAME.8xp", programfile("GAME", "\xde\x2aHI\x2a")},
	    {"θETA.8xp",
	        programfile("\x5b"
	                    "ETA",
	            std::string(3000, '\x31'))},
	    {"game.8xp", programfile("GAME", "\x31")},
	    {"Été.8xv", ""},
	    {"ΘETA.8xp", all},
	};
	const std::vector<std::string> names = {
	    "GAME.8xp", "θETA.8xp", "game (2).8xp", "Été.8xv", "ΘETA.8xp"};
	std::string archive;
	ASSERT_EQ(zip(members, asciifold, &archive), Zipped::done);
	std::string again;
	zip(members, asciifold, &again);
	EXPECT_EQ(archive, again);

	Tempdir dir;
	writefile(dir.path("all.zip"), archive);
	writefile(dir.path("check.py"), readback);
	std::string list;
	for (std::size_t k = 0; k < members.size(); k++) {
		writefile(dir.path(std::to_string(k)), members[k].bytes);
		list += (k > 0 ? "\n" : "") + names[k];
	}
	writefile(dir.path("names"), list);
	std::string zipped = dir.path("all.zip");
	std::string quiet = " >" + dir.path("log") + " 2>&1";
	EXPECT_EQ(shell("python3 " + dir.path("check.py") + " " + dir.path("") +
	              quiet),
	    0)
	    << readfile(dir.path("log"));
	EXPECT_EQ(shell("python3 -m zipfile -t " + zipped + quiet), 0)
	    << readfile(dir.path("log"));
	EXPECT_EQ(shell("unzip -t " + zipped + quiet), 0)
	    << readfile(dir.path("log"));
	// unzip names the files as the archive does.
	ASSERT_EQ(
	    shell("unzip -q -d " + dir.path("out") + " " + zipped + quiet), 0)
	    << readfile(dir.path("log"));
	for (std::size_t k = 0; k < members.size(); k++)
		EXPECT_EQ(
		    readfile(dir.path("out/" + names[k])), members[k].bytes)
		    << names[k];
#endif
}

// The names members take, given in order: the second of a name in any
// letter case numbered before its extension; what Windows refuses as _;
// trailing dots and spaces dropped; devices' names marked; none over 255
// bytes.
TEST(Zip, Names)
{
	const std::string longest = std::string(251, 'a') + ".8xp";
	const struct {
		std::vector<std::string> given, taken;
	} cases[] = {
	    {{"GAME.8xp", "GAME.8xp", "game.8XP"},
	        {"GAME.8xp", "GAME (2).8xp", "game (3).8XP"}},
	    {{"GAME (2).8xp", "GAME.8xp", "GAME.8xp"},
	        {"GAME (2).8xp", "GAME.8xp", "GAME (3).8xp"}},
	    {{"A", "A", "A (3)", "a", "A (2)"},
	        {"A", "A (2)", "A (3)", "a (4)", "A (2) (2)"}},
	    {{"a/b.8xp", "a_b.8xp", "c:\\d*?.8xp", "tab\t\x7f"},
	        {"a_b.8xp", "a_b (2).8xp", "c__d__.8xp", "tab__"}},
	    {{"README", "README", ".8xp", ".8xp", "a.b.c", "a.b.c"},
	        {"README", "README (2)", ".8xp", ".8xp (2)", "a.b.c",
	            "a.b (2).c"}},
	    // Windows drops a name's trailing dots and spaces: GAME.8xp and
	    // "GAME.8xp " would be one file there.
	    {{"GAME.8xp", "GAME.8xp ", "GAME.8xp. .", "NOTE.", "  . "},
	        {"GAME.8xp", "GAME (2).8xp", "GAME (3).8xp", "NOTE", ""}},
	    // Windows' devices, with any ending, in any case: marked, and so no
	    // longer devices.
	    {{"CON.8xp", "con.8xp", "NUL", "Aux.tar.gz", "PRN .8xp", "COM1.8xp",
	         "LPT9.8xv", "COM0", "COM¹.8xp", "CONOUT$.8xp", "CON_.8xp"},
	        {"CON_.8xp", "con_ (2).8xp", "NUL_", "Aux_.tar.gz", "PRN_ .8xp",
	            "COM1_.8xp", "LPT9_.8xv", "COM0_", "COM¹_.8xp",
	            "CONOUT$_.8xp", "CON_ (3).8xp"}},
	    // Not devices: more before the dot, or another number.
	    {{"CONSOLE.8xp", "COM10.8xp", "LPT.8xp", "NULL", "ACON.8xp"},
	        {"CONSOLE.8xp", "COM10.8xp", "LPT.8xp", "NULL", "ACON.8xp"}},
	    // 255 bytes at most: a number that would take it past is refused.
	    {{longest, longest, longest + "x", std::string(128, '\xce') + "é"},
	        {longest, "", "", ""}},
	    // None of these can be a name: empty, the folders . and .., not
	    // UTF-8 (a stray byte, an overlong /, a surrogate, past U+10FFFF).
	    {{"", ".", "..", "\xff.8xp", "\xc0\xaf", "\xed\xa0\x80",
	         "\xf4\x90\x80\x80", "\xce"},
	        {"", "", "", "", "", "", "", ""}},
	};
	for (const auto& c : cases) {
		Names names(asciifold);
		for (std::size_t k = 0; k < c.given.size(); k++) {
			SCOPED_TRACE(c.given[k]);
			std::string name = names.unique(c.given[k]);
			EXPECT_EQ(name, c.taken[k]);
			if (!name.empty())
				names.take(name);
		}
	}
}

// The check values of CRC-32, through the eight bytes at a time and the
// bytes left over.
TEST(Zip, Crc)
{
	const struct {
		std::string bytes;
		std::uint32_t crc;
	} cases[] = {
	    {"", 0},
	    {"a", 0xE8B7BE43},
	    {"123456789", 0xCBF43926},
	    {"The quick brown fox jumps over the lazy dog", 0x414FA339},
	};
	for (const auto& c : cases)
		EXPECT_EQ(crc32(reinterpret_cast<const unsigned char*>(
		                    c.bytes.data()),
		              c.bytes.size()),
		    c.crc)
		    << c.bytes;
}

// Past 65534 members or 4 GiB the archive would need ZIP64: refused, and
// the archive is left as it was, the refused member's name still free.
TEST(Zip, Limits)
{
	Zip many(asciifold);
	for (unsigned k = 0; k < 65534; k++)
		ASSERT_EQ(
		    many.add(std::to_string(k), 0, 0).status, Zipped::done);
	EXPECT_EQ(many.add("one more", 0, 0).status, Zipped::toomany);

	constexpr std::uint64_t gib = 1ull << 30;
	Zip large(asciifold);
	EXPECT_EQ(large.add("4 GiB", 0, 4 * gib - 1).status, Zipped::toolarge);
	EXPECT_EQ(large.add("3 GiB", 0, 3 * gib).status, Zipped::done);
	EXPECT_EQ(large.add("1 GiB", 0, gib).status, Zipped::toolarge);
	Added small = large.add("1 GiB", 0, 100);
	EXPECT_EQ(small.status, Zipped::done);
	EXPECT_EQ(small.name, "1 GiB");
	std::string tail = large.end();
	// Two members in the end record, their directory right after them.
	std::string end = tail.substr(tail.size() - 22);
	EXPECT_EQ(end.substr(8, 4), std::string("\x02\x00\x02\x00", 4));
	std::uint64_t at = 0;
	for (int i = 3; i >= 0; i--)
		at = at << 8 | static_cast<unsigned char>(end[16 + i]);
	EXPECT_EQ(at, 3 * gib + 30 + 5 + 30 + 5 + 100);
	EXPECT_EQ(large.add("", 0, 0).status, Zipped::badname);
}

} // namespace
