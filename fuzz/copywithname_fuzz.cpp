// Drives copywithname on files, and checks every result against a model of
// the rename worked out here, byte by byte, from the format.
//
// Input: one byte whose low four bits give the length of the new name and
// whose high four bits the position the source is left at, then the name
// (cut at a NUL byte, as a command-line argument would be), then the
// source file.

#include "fuzz.h"
#include "rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

unsigned
byte(const std::string& s, size_t i)
{
	return static_cast<unsigned char>(s[i]);
}

// What a source of at least 68 bytes must become, and its checksum: the
// name field is the name's first 8 bytes padded with zeros, and the sum
// runs over bytes 55 up to the two checksum bytes.
void
checkrename(const std::string& src, const std::string& name,
    const std::string& out, std::uint16_t sum)
{
	size_t n = src.size();
	size_t want = std::max<size_t>(n, 70);
	check(out.size() == want, "copywithname: wrong length");
	check(out.compare(0, 60, src, 0, 60) == 0,
	    "copywithname: wrong bytes 0 to 59");
	for (size_t i = 0; i < 8; i++)
		check(
		    byte(out, 60 + i) == (i < name.size() ? byte(name, i) : 0u),
		    "copywithname: wrong name field");
	check(out.compare(68, want - 70, src, 68, want - 70) == 0,
	    "copywithname: wrong bytes after the name");
	unsigned total = 0;
	for (size_t i = 55; i < want - 2; i++)
		total += byte(out, i);
	total %= 65536;
	check(byte(out, want - 2) == (total & 0xFF),
	    "copywithname: wrong checksum low byte");
	check(byte(out, want - 1) == total >> 8,
	    "copywithname: wrong checksum high byte");
	check(sum == total, "copywithname: wrong returned sum");
}

} // namespace

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
	// The diagnostic lines are the command-line tests' business.
	return std::freopen("/dev/null", "w", stdout) == nullptr;
}

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size == 0)
		return 0;
	size_t namelen = std::min<size_t>(data[0] & 15, size - 1);
	long start = data[0] >> 4;
	std::string name(reinterpret_cast<const char*>(data + 1), namelen);
	name = name.c_str();
	std::string src(reinterpret_cast<const char*>(data + 1 + namelen),
	    size - 1 - namelen);

	// The two files, as descriptors of temporary files; the source's
	// position does not matter.
	std::FILE* file = std::tmpfile();
	std::FILE* copy = std::tmpfile();
	check(file != nullptr && copy != nullptr, "copywithname: setup");
	check(std::fwrite(src.data(), 1, src.size(), file) == src.size() &&
	        std::fflush(file) == 0,
	    "copywithname: setup of the source");
	std::fseek(file, std::min<long>(start, src.size()), SEEK_SET);
	Fault end;
	std::uint16_t sum =
	    copywithname(fileno(file), static_cast<std::int64_t>(src.size()),
	        fileno(copy), name.c_str(), &end);
	std::rewind(copy);
	std::string written;
	for (int c; (c = std::fgetc(copy)) != EOF;)
		written += static_cast<char>(c);
	std::fclose(file);
	std::fclose(copy);

	if (src.size() >= 68) {
		// Under 70 bytes too short for the program to accept, but no
		// read falls short.
		check(end == Fault::none, "copywithname: wrong end");
		checkrename(src, name, written, sum);
	} else {
		// No byte is made up: it stops at the end of the source.
		check(end == Fault::read, "copywithname: wrong end of file");
		check(written.size() <= src.size() &&
		        src.compare(0, written.size(), written) == 0,
		    "copywithname: wrong bytes of a short source");
	}
	return 0;
}
