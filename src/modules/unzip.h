// The calculator files in a ZIP archive, taken out, as students download
// games and tools: with folders (one for each calculator model, say), a
// readme and pictures, now and then a ZIP inside. What Windows' compressed
// folders, macOS's Archive Utility, Info-ZIP, 7-Zip and libarchive write:
// stored and deflated members, ZIP64, names in UTF-8 or in the IBM PC's
// code page 437. A member is taken out only when it is exactly what the
// archive says it is; every other is said, with why, and never guessed
// at.
#ifndef ZIRADA_UNZIP_H
#define ZIRADA_UNZIP_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Why an archive, or a ZIP inside one, could not be read at all.
enum class Opened {
	done,
	noend,    // no end record: cut short, or not a ZIP
	damaged,  // its directory is not whole, or not where its end says
	toomany,  // more members than a page should open (see mostmembers)
	toolarge, // its members would unpack to more than mostunpacked
};

// Why a member could not be taken out.
enum class Fault {
	none,
	encrypted, // it needs a password
	method,    // compressed in a way this reader does not know
	toolarge,  // it would unpack to more than mostmember
	mismatch,  // its own header or size is not what the directory says
	cut,       // its data ends before it should
	damaged,   // its compressed data cannot be unpacked
	crc,       // its bytes do not match their CRC-32
	archive,   // a ZIP inside that could not be opened (see Member::opened)
	deeper,    // a ZIP inside a ZIP inside the archive: not opened
};

constexpr std::uint64_t mostmember = 16 << 20;
constexpr std::uint64_t mostunpacked = 256 << 20;
constexpr std::size_t mostmembers = 10000;

struct Found {
	std::string path;   // UTF-8, folders ending in /, as in the archive
	std::string within; // the path of the ZIP inside that holds it, or ""
	Fault fault = Fault::none;
	unsigned method = 0;          // of compression, as the archive says
	Opened opened = Opened::done; // of a ZIP inside, for Fault::archive
	bool calculator = false;      // a calculator file, taken out
	std::string bytes;            // its bytes, if so
	const char* what = "";        // else what inspect finds its start is
	std::uint64_t size = 0;       // unpacked, as the directory says
	std::uint32_t crc = 0;        // the CRC-32 the directory gives
};

struct Unzipped {
	Opened opened;
	// Every member but folders and macOS's hidden __MACOSX, in the
	// archive's order, a ZIP inside followed by what it holds.
	std::vector<Found> found;
};

Unzipped unzip(const unsigned char* archive, std::size_t n);

#endif
