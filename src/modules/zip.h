// A ZIP archive of files as they are, to download many at once: each
// member's local header, its bytes, and at the end the central directory.
// It is written piece by piece, so that the members' bytes need never be
// copied into it: whoever holds them puts each after its header. The same
// members in the same order give the same bytes.
//
// Members are stored, not compressed: calculator files are a few KiB (64
// KiB at most for a variable), their archive is saved to disk rather than
// sent, and stored members are what every unpacker reads. Every member is
// dated 1980-01-01 00:00, the first time the format can say. Names are
// UTF-8, and flagged so.
#ifndef ZIRADA_ZIP_H
#define ZIRADA_ZIP_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class Zipped {
	done,
	toomany,  // past 65534 members: the end record counts in 16 bits,
	          // and 65535 there means a ZIP64 archive
	toolarge, // the archive would reach 4 GiB, past its 32-bit sizes and
	          // offsets (0xFFFFFFFF there, too, means ZIP64)
	badname,  // nothing left once cleaned (see Names), not UTF-8, or
	          // over 255 bytes, more than file systems hold in a name
};

// The CRC-32 of n bytes; of the bytes before them too, if crc is theirs.
std::uint32_t crc32(
    const unsigned char* bytes, std::size_t n, std::uint32_t crc = 0);

// What tells two names apart where they are unpacked: two names whose keys
// are equal are one file on some system. A key is given UTF-8; for names
// to unpack as themselves on Windows, macOS and Linux alike, it is the
// name in Unicode's NFC form after full case folding, which the browser
// that runs the page knows far better than a table here could.
using Fold = std::string (*)(const std::string& name);

// Names that unpack as themselves, each its own file, on any system.
// Characters that Windows refuses in a file name and the folder
// separators become _, so that every member unpacks where it was meant
// to, beside the others; trailing dots and spaces, which Windows drops,
// go; a name that Windows keeps for a device (CON, NUL, COM1, LPT1 and
// the like, with any ending) gets a _ after that word: CON_.8xp. Of two
// names that fold to one key, GAME.8xp and game.8xp, the second becomes
// GAME (2).8xp, the third GAME (3).8xp.
class Names {
public:
	explicit Names(Fold fold) : fold(fold) {}
	// The name for a member called name; empty if it can have none.
	std::string unique(const std::string& name) const;
	// Keeps later members from the name that unique gave.
	void take(const std::string& name);

private:
	Fold fold;
	std::set<std::string> taken; // each as its key
	// For each name numbered, by its key, the number it last tried: all
	// below it are taken, so the thousandth GAME.8xp need not try GAME
	// (2).8xp and on again. Names are never given back.
	mutable std::map<std::string, unsigned> tried;
};

struct Added {
	Zipped status;
	std::string name;   // the member's name in the archive
	std::string header; // its local header, to be followed by its bytes
};

class Zip {
public:
	explicit Zip(Fold fold) : names(fold) {}
	// A member of size bytes whose CRC-32 is crc, named name as far as
	// Names lets it; nothing is added unless done.
	Added add(
	    const std::string& name, std::uint32_t crc, std::uint64_t size);
	// The central directory and end record, to be written last.
	std::string end() const;

private:
	Names names;
	std::string central;
	std::uint64_t offset = 0; // of the next local header
	std::uint32_t count = 0;
};

struct Member {
	std::string name;
	std::string bytes;
};

// A whole archive of members, in their order, in memory.
Zipped zip(const std::vector<Member>& members, Fold fold, std::string* archive);

#endif
