// The calculator files taken out of ZIP archives as the common archivers
// write them (Python's zipfile, Info-ZIP, libarchive's bsdtar, 7-Zip),
// and archives made here byte by byte for what no archiver writes on
// purpose: every fault said, member by member, and every bound.

#include "model.h"
#include "run.h"
#include "unzip.h"
#include "zip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::string
le(std::uint64_t v, int n)
{
	std::string s;
	for (int k = 0; k < n; k++)
		s += static_cast<char>(k < 8 ? v >> (8 * k) & 0xFF : 0);
	return s;
}

std::uint32_t
crcof(const std::string& s)
{
	return crc32(
	    reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// A member as this test writes it: its bytes in the archive as they are
// given, and every field that the directory and its own header hold.
struct Piece {
	std::string name;
	std::string data; // as packed
	std::uint32_t crc;
	std::uint64_t size; // unpacked
	unsigned method = 0;
	unsigned flags = 0;
	unsigned madeby = 3 << 8 | 20;
	std::string localname; // if not name
};

Piece
piece(const std::string& name, const std::string& data, std::uint32_t crc,
    std::uint64_t size, unsigned method)
{
	Piece p;
	p.name = name;
	p.data = data;
	p.crc = crc;
	p.size = size;
	p.method = method;
	return p;
}

Piece
storedpiece(const std::string& name, const std::string& bytes)
{
	return piece(name, bytes, crcof(bytes), bytes.size(), 0);
}

// The bytes as one stored block of deflate's.
Piece
deflatedpiece(const std::string& name, const std::string& bytes)
{
	std::string data = "\x01" + le(bytes.size(), 2) +
	    le(~bytes.size() & 0xFFFF, 2) + bytes;
	return piece(name, data, crcof(bytes), bytes.size(), 8);
}

std::string
handmade(const std::vector<Piece>& pieces, std::size_t count = ~0u)
{
	std::string archive, central;
	for (const Piece& p : pieces) {
		std::string local = p.localname.empty() ? p.name : p.localname;
		auto common = [&](const std::string& name) {
			return le(20, 2) + le(p.flags, 2) + le(p.method, 2) +
			    le(0, 4) + le(p.crc, 4) + le(p.data.size(), 4) +
			    le(p.size, 4) + le(name.size(), 2) + le(0, 2);
		};
		central += le(0x02014B50, 4) + le(p.madeby, 2) +
		    common(p.name) + le(0, 10) + le(archive.size(), 4) + p.name;
		archive += le(0x04034B50, 4) + common(local) + local + p.data;
	}
	if (count == ~0u)
		count = pieces.size();
	return archive + central + le(0x06054B50, 4) + le(0, 4) + le(count, 2) +
	    le(count, 2) + le(central.size(), 4) + le(archive.size(), 4) +
	    le(0, 2);
}

Unzipped
unzipped(const std::string& archive)
{
	return unzip(reinterpret_cast<const unsigned char*>(archive.data()),
	    archive.size());
}

// A game as one is published: a program and its library for each model,
// a group, a readme and a picture.
struct Game {
	std::map<std::string, std::string> calculator, others;
};

Game
game()
{
	// A group of two programs: their entries, one after the other.
	auto entry = [](const std::string& f) {
		return f.substr(55, f.size() - 57);
	};
	std::string group = filed(programfile("A", ""),
	    entry(programfile("GAME", std::string(3000, '\xd6'))) +
	        entry(programfile("B", "\x32")));
	std::string png = "\x89PNG\r\n\x1a\n" + std::string(5000, '\x07');
	return {
	    {{"GAME/CE/GAME.8xp", programfile("GAME", std::string(4000, 'A'))},
	        {"GAME/CE/LIB/LIBS.8xp", programfile("LIBS", "\xde\x2a")},
	        {"GAME/84/GAME.8xp", programfile("GAME", "\xd6\x3f")},
	        {"GAME/Français/JEU.8xp", programfile("JEU", "\x31")},
	        {"GAME/BOTH.8xg", group}},
	    {{"GAME/README.txt", "Press 2nd to jump.\n"},
	        {"GAME/shot.png", png}}};
}

// What was found is the game, every calculator file with its bytes and
// nothing but the readme and picture besides, each said to be what it is.
void
expectgame(const Unzipped& u, const Game& g, const std::string& within = "")
{
	ASSERT_EQ(u.opened, Opened::done);
	std::map<std::string, std::string> calculator, others;
	for (const Found& f : u.found) {
		if (f.within != within)
			continue;
		EXPECT_EQ(f.fault, Fault::none) << f.path;
		if (f.calculator)
			calculator[f.path] = f.bytes;
		else
			others[f.path] = f.what;
	}
	EXPECT_EQ(calculator, g.calculator);
	std::map<std::string, std::string> what = {
	    {"GAME/README.txt", "text"}, {"GAME/shot.png", "png"}};
	EXPECT_EQ(others, what);
}

#ifndef _WIN32
// Writes the game into dir/GAME, as the files a student would zip.
void
writegame(const Tempdir& dir, const Game& g)
{
	for (const auto& files : {g.calculator, g.others})
		for (const auto& [path, bytes] : files) {
			std::filesystem::create_directories(
			    std::filesystem::path(dir.path(path))
			        .parent_path());
			writefile(dir.path(path), bytes);
		}
}
#endif

TEST(Unzip, Archivers)
{
#ifdef _WIN32
	GTEST_SKIP() << "the archivers are run on POSIX systems";
#else
	const struct {
		const char* tool;
		const char* command; // run in the folder, writing game.zip
	} archivers[] = {
	    {"python3",
	        "python3 -c \"import os, zipfile, sys\n"
	        "with zipfile.ZipFile('game.zip', 'w', zipfile.ZIP_STORED) as z:\n"
	        "    for d, _, fs in sorted(os.walk('GAME')):\n"
	        "        z.write(d)\n"
	        "        for f in sorted(fs): z.write(os.path.join(d, f))\""},
	    {"python3",
	        "python3 -c \"import os, zipfile, sys\n"
	        "with zipfile.ZipFile('game.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
	        "    for d, _, fs in sorted(os.walk('GAME')):\n"
	        "        for f in sorted(fs): z.write(os.path.join(d, f))\""},
	    {"zip", "zip -qr game.zip GAME"},
	    {"zip", "zip -qr -0 game.zip GAME"},
	    {"bsdtar", "bsdtar --format zip -cf game.zip GAME"},
	    {"bsdtar",
	        "bsdtar --format zip --options zip:compression=store -cf game.zip GAME"},
	    {"7z", "7z a -tzip -bd -y game.zip GAME"},
	    {"7z", "7z a -tzip -mx=9 -mm=Deflate -bd -y game.zip GAME"},
	};
	Game g = game();
	for (const auto& a : archivers) {
		SCOPED_TRACE(a.command);
		if (shell(std::string("command -v ") + a.tool +
		        " >/dev/null") != 0) {
			ADD_FAILURE()
			    << "no " << a.tool
			    << " (Debian: zip, libarchive-tools, p7zip-full)";
			continue;
		}
		Tempdir dir;
		writegame(dir, g);
		ASSERT_EQ(shell("cd " + dir.path("") + " && " + a.command +
		              " >log 2>&1"),
		    0)
		    << readfile(dir.path("log"));
		expectgame(unzipped(readfile(dir.path("game.zip"))), g);
	}
#endif
}

// A ZIP inside is opened, once: what it holds follows it, said to be
// within it; one inside that is said, not opened.
TEST(Unzip, Nested)
{
	Game g = game();
	std::vector<Piece> pieces;
	for (const auto& files : {g.calculator, g.others})
		for (const auto& [path, bytes] : files)
			pieces.push_back(deflatedpiece(path, bytes));
	std::string inner = handmade(pieces);
	std::string innermost = handmade({storedpiece("x.zip", inner)});
	Unzipped u =
	    unzipped(handmade({storedpiece("top.8xp", programfile("TOP", "")),
	        deflatedpiece("more/inner.zip", inner),
	        storedpiece("deeper.zip", innermost)}));
	expectgame(u, g, "more/inner.zip");
	ASSERT_GE(u.found.size(), 3u);
	EXPECT_TRUE(u.found[0].calculator);
	EXPECT_EQ(u.found[1].path, "more/inner.zip");
	EXPECT_STREQ(u.found[1].what, "zip");
	EXPECT_EQ(u.found[1].fault, Fault::none);
	const Found& deeper = u.found.back();
	EXPECT_EQ(deeper.path, "x.zip");
	EXPECT_EQ(deeper.within, "deeper.zip");
	EXPECT_EQ(deeper.fault, Fault::deeper);

	// A damaged ZIP inside is said as the archive would be.
	std::string cut = inner.substr(0, inner.size() - 10);
	u = unzipped(handmade({storedpiece("in.zip", cut)}));
	ASSERT_EQ(u.found.size(), 1u);
	EXPECT_EQ(u.found[0].fault, Fault::archive);
	EXPECT_EQ(u.found[0].opened, Opened::noend);
}

// Names: flagged UTF-8, the unflagged UTF-8 of Unix and macOS archivers,
// Info-ZIP's UTF-8 beside them, and code page 437 from anywhere else;
// backslashes as folders.
TEST(Unzip, Names)
{
	std::string p = programfile("A", "");
	Piece flagged = storedpiece("Été/jeu.8xp", p);
	flagged.flags = 1 << 11;
	flagged.madeby = 0;
	Piece unixname = storedpiece("Été/jeu.8xp", p);
	Piece dos = storedpiece("\x90t\x82\\jeu.8xp", p);
	dos.madeby = 0;
	Piece dosbytes = storedpiece("\xc3\x89t\xc3\xa9.8xp", p);
	dosbytes.madeby = 11 << 8; // NTFS
	Piece bad = storedpiece("\xff\xfe.8xp", p);
	bad.flags = 1 << 11;
	Unzipped u =
	    unzipped(handmade({flagged, unixname, dos, dosbytes, bad}));
	ASSERT_EQ(u.found.size(), 5u);
	EXPECT_EQ(u.found[0].path, "Été/jeu.8xp");
	EXPECT_EQ(u.found[1].path, "Été/jeu.8xp");
	EXPECT_EQ(u.found[2].path, "Été/jeu.8xp");
	EXPECT_EQ(u.found[3].path, "├ët├⌐.8xp");
	EXPECT_EQ(u.found[4].path, "\xef\xbf\xbd\xef\xbf\xbd.8xp");
#ifndef _WIN32
	// Every byte of code page 437 as Python decodes it.
	std::string all;
	for (int c = 0x80; c < 0x100; c++)
		all += static_cast<char>(c);
	Piece every = storedpiece(all, p);
	every.madeby = 0;
	Tempdir dir;
	writefile(
	    dir.path("got"), unzipped(handmade({every})).found.at(0).path);
	EXPECT_EQ(shell("python3 -c \"import sys; sys.exit(open(sys.argv[1], "
	                "encoding='utf-8').read() != bytes(range(128, "
	                "256)).decode('cp437'))\" " +
	              dir.path("got")),
	    0);
#endif
}

// ZIP64: its end records, and sizes and offsets in extra fields, as
// Python writes them for large archives and Info-ZIP for a stream.
TEST(Unzip, Zip64)
{
#ifdef _WIN32
	GTEST_SKIP() << "the archivers are run on POSIX systems";
#else
	Game g = game();
	Tempdir dir;
	writegame(dir, g);
	ASSERT_EQ(
	    shell("cd " + dir.path("") +
	        " && python3 -c \"import os, zipfile\n"
	        "zipfile.ZIP64_LIMIT = 0\n"
	        "zipfile.ZIP_FILECOUNT_LIMIT = 0\n"
	        "with zipfile.ZipFile('game.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
	        "    for d, _, fs in os.walk('GAME'):\n"
	        "        for f in fs: z.write(os.path.join(d, f))\""),
	    0);
	std::string archive = readfile(dir.path("game.zip"));
	ASSERT_NE(archive.find("PK\x06\x06"), std::string::npos);
	expectgame(unzipped(archive), g);

	ASSERT_EQ(shell("cd " + dir.path("") +
	              " && zip -q - - <GAME/CE/GAME.8xp >stream.zip"),
	    0);
	Unzipped u = unzipped(readfile(dir.path("stream.zip")));
	ASSERT_EQ(u.opened, Opened::done);
	ASSERT_EQ(u.found.size(), 1u);
	EXPECT_EQ(u.found[0].fault, Fault::none);
	EXPECT_EQ(u.found[0].bytes, g.calculator["GAME/CE/GAME.8xp"]);
#endif
}

// Each member that is not exactly what the directory says is said so,
// and the others taken out all the same.
TEST(Unzip, Faults)
{
	std::string p = programfile("PROG", std::string(300, 'Z'));
	Piece good = deflatedpiece("good.8xp", p);
	Piece locked = storedpiece("locked.8xp", p);
	locked.flags = 1;
	Piece aes = storedpiece("aes.8xp", p);
	aes.method = 99;
	Piece bzip2 = storedpiece("bzip2.8xp", p);
	bzip2.method = 12;
	Piece crc = storedpiece("crc.8xp", p);
	crc.crc ^= 1;
	Piece inflatedcrc = deflatedpiece("inflatedcrc.8xp", p);
	inflatedcrc.crc ^= 1;
	Piece renamed = storedpiece("renamed.8xp", p);
	renamed.localname = "other.8xp";
	Piece size = storedpiece("size.8xp", p);
	size.size--;
	Piece longer = deflatedpiece("longer.8xp", p);
	longer.size--;
	Piece shorter = deflatedpiece("shorter.8xp", p);
	shorter.size++;
	Piece damaged = deflatedpiece("damaged.8xp", p);
	damaged.data[3] ^= 1; // the stored block's length's complement
	Piece cut = deflatedpiece("cut.8xp", p);
	cut.data.resize(100);
	Piece huge = storedpiece("huge.8xp", p);
	huge.size = mostmember + 1;
	std::vector<Piece> pieces = {good, locked, aes, bzip2, crc, inflatedcrc,
	    renamed, size, longer, shorter, damaged, cut, huge};
	const Fault faults[] = {Fault::none, Fault::encrypted, Fault::encrypted,
	    Fault::method, Fault::crc, Fault::crc, Fault::mismatch,
	    Fault::mismatch, Fault::mismatch, Fault::mismatch, Fault::damaged,
	    Fault::cut, Fault::toolarge};
	Unzipped u = unzipped(handmade(pieces));
	ASSERT_EQ(u.opened, Opened::done);
	ASSERT_EQ(u.found.size(), pieces.size());
	for (std::size_t k = 0; k < pieces.size(); k++) {
		EXPECT_EQ(u.found[k].path, pieces[k].name);
		EXPECT_EQ(u.found[k].fault, faults[k]) << pieces[k].name;
		EXPECT_EQ(u.found[k].bytes, k == 0 ? p : "") << pieces[k].name;
	}
	EXPECT_EQ(u.found[3].method, 12u);

	// A member whose data runs into the directory is cut short.
	std::string whole = handmade({good});
	std::string over = whole;
	std::size_t packedat = 18;
	over.replace(packedat, 4, le(good.data.size() + 1, 4));
	std::size_t centralat = whole.find("PK\x01\x02");
	over.replace(centralat + 20, 4, le(good.data.size() + 1, 4));
	u = unzipped(over);
	ASSERT_EQ(u.found.size(), 1u);
	EXPECT_EQ(u.found[0].fault, Fault::cut);

	// A member whose ZIP64 offset lies past the archive, as far as 64 bits
	// go, lies nowhere in it.
	for (std::uint64_t offset : {std::uint64_t{whole.size()},
	         ~std::uint64_t{0} - 29, ~std::uint64_t{0}}) {
		std::string far = whole;
		std::string extra = le(1, 2) + le(8, 2) + le(offset, 8);
		far.insert(centralat + 46 + good.name.size(), extra);
		far.replace(centralat + 30, 2, le(extra.size(), 2));
		far.replace(centralat + 42, 4, le(0xFFFFFFFF, 4));
		far.replace(far.size() - 10, 4,
		    le(whole.size() - 22 - centralat + extra.size(), 4));
		u = unzipped(far);
		ASSERT_EQ(u.opened, Opened::done) << offset;
		ASSERT_EQ(u.found.size(), 1u);
		EXPECT_EQ(u.found[0].fault, Fault::mismatch) << offset;
	}
}

// Archives that cannot be read at all, said as a whole; bounds reached.
TEST(Unzip, Refused)
{
	std::string p = programfile("PROG", "");
	std::string whole =
	    handmade({storedpiece("a.8xp", p), storedpiece("b.8xp", p)});
	std::vector<Piece> many(mostmembers + 1, storedpiece("e", ""));
	std::vector<Piece> enough(mostmembers, storedpiece("e", ""));
	std::vector<Piece> large;
	for (int k = 0; k < 16; k++) {
		large.push_back(storedpiece("big", ""));
		large.back().size = mostmember;
	}
	std::vector<Piece> larger = large;
	larger.push_back(storedpiece("one more byte", "x"));
	const struct {
		const char* what;
		std::string archive;
		Opened opened;
	} cases[] = {
	    {"not a ZIP", p, Opened::noend},
	    {"nothing", "", Opened::noend},
	    {"cut short", whole.substr(0, whole.size() - 1), Opened::noend},
	    {"counting one member more", handmade({storedpiece("a.8xp", p)}, 2),
	        Opened::damaged},
	    {"counting one member less",
	        handmade({storedpiece("a.8xp", p), storedpiece("b.8xp", p)}, 1),
	        Opened::damaged},
	    {"too many members", handmade(many), Opened::toomany},
	    {"as many as may be", handmade(enough), Opened::done},
	    {"unpacking to 256 MiB", handmade(large), Opened::done},
	    {"unpacking past 256 MiB", handmade(larger), Opened::toolarge},
	    // Its directory not where its end says: bytes before the archive,
	    // or before the directory.
	    {"after bytes of another file", "junk" + whole, Opened::damaged},
	    {"moved",
	        whole.substr(0, whole.find("PK\x01\x02")) + "junk" +
	            whole.substr(whole.find("PK\x01\x02")),
	        Opened::damaged},
	};
	for (const auto& c : cases) {
		Unzipped u = unzipped(c.archive);
		EXPECT_EQ(u.opened, c.opened) << c.what;
		if (c.opened != Opened::done) {
			EXPECT_TRUE(u.found.empty()) << c.what;
		}
	}
}

// The most memory the process has held since forget was last called,
// in KiB, as Linux counts it; -1 where it cannot tell.
void
forget()
{
	std::ofstream("/proc/self/clear_refs") << "5";
}

long
maxheld()
{
	std::ifstream status("/proc/self/status");
	for (std::string line; std::getline(status, line);)
		if (line.compare(0, 6, "VmHWM:") == 0)
			return std::stol(line.substr(6));
	return -1;
}

// Of a picture of 16 MiB and a program, only the program is held: the
// picture is read through deflate's window, its size and CRC-32 checked.
TEST(Unzip, Memory)
{
	std::string p = programfile("PROG", std::string(5000, 'Q'));
	std::string archive;
	{
		std::string picture =
		    "\x89PNG\r\n\x1a\n" + std::string(mostmember - 8, 'x');
		// Deflate's stored blocks of 65535 bytes at most.
		std::string packed;
		for (std::size_t at = 0; at < picture.size(); at += 65535) {
			std::string block = picture.substr(at, 65535);
			bool last = at + 65535 >= picture.size();
			packed += (last ? "\x01" : std::string(1, '\0')) +
			    le(block.size(), 2) +
			    le(~block.size() & 0xFFFF, 2) + block;
		}
		archive = handmade({piece("shot.png", packed, crcof(picture),
		                        picture.size(), 8),
		    deflatedpiece("p.8xp", p)});
	}
	forget();
	long before = maxheld();
	Unzipped u = unzipped(archive);
	long grown = maxheld() - before;
	ASSERT_EQ(u.found.size(), 2u);
	EXPECT_EQ(u.found[0].fault, Fault::none);
	EXPECT_TRUE(u.found[0].bytes.empty());
	EXPECT_EQ(u.found[1].bytes, p);
	std::printf("unzip: the process grew by %ld KiB reading a 16 MiB "
	            "picture and a program of %zu bytes\n",
	    grown, p.size());
	// Were the picture held, the process would grow by 16 MiB.
	if (before < 0 || maxheld() > before + 64 * 1024)
		GTEST_SKIP()
		    << "this system does not tell the most memory held";
	EXPECT_LT(grown, 4096);
}

} // namespace
