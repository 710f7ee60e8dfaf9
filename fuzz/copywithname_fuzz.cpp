// Drives copywithname on in-memory streams and on files, and checks every
// result against a model of the rename worked out here, byte by byte, from
// the format; the two ways must agree.
//
// Input: one byte whose low four bits give the length of the new name and
// whose high four bits the position the source is left at, then the name
// (cut at a NUL byte, as a command-line argument would be), then the
// source file.

#include "rewrite.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void
check(bool ok, const char* what)
{
	if (!ok) {
		std::fprintf(stderr, "copywithname: wrong %s\n", what);
		std::abort();
	}
}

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
	check(out.size() == want, "length");
	check(out.compare(0, 60, src, 0, 60) == 0, "bytes 0 to 59");
	for (size_t i = 0; i < 8; i++)
		check(
		    byte(out, 60 + i) == (i < name.size() ? byte(name, i) : 0u),
		    "name field");
	check(out.compare(68, want - 70, src, 68, want - 70) == 0,
	    "bytes after the name");
	unsigned total = 0;
	for (size_t i = 55; i < want - 2; i++)
		total += byte(out, i);
	total %= 65536;
	check(byte(out, want - 2) == (total & 0xFF), "checksum low byte");
	check(byte(out, want - 1) == total >> 8, "checksum high byte");
	check(sum == total, "returned sum");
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

	std::FILE* in = src.empty() ? std::tmpfile()
	                            : fmemopen(src.data(), src.size(), "rb");
	char* buf = nullptr;
	size_t len = 0;
	std::FILE* out = open_memstream(&buf, &len);
	check(in != nullptr && out != nullptr, "setup");
	std::fseek(in, std::min<long>(start, src.size()), SEEK_SET);

	Pass pass;
	std::uint16_t sum = copywithname(in, out, name.c_str(), &pass);
	bool ended = std::feof(in),
	     failed = std::ferror(in) || std::ferror(out);
	std::fclose(out);
	std::string written(buf, len);
	std::free(buf);
	std::fclose(in);

	check(!failed, "error flag");
	if (src.size() >= 68) {
		// Under 70 bytes too short for the program to accept, but no
		// read falls short.
		check(!ended && pass.fault == Fault::none, "end of file");
		checkrename(src, name, written, sum);
	} else {
		// No byte is made up: it stops at the end of the source.
		check(ended && pass.fault == Fault::read, "end of file");
		check(written.size() <= src.size() &&
		        src.compare(0, written.size(), written) == 0,
		    "bytes of a short source");
	}

	// The same through the files' descriptors.
	std::FILE* file = std::tmpfile();
	std::FILE* copy = std::tmpfile();
	check(file != nullptr && copy != nullptr, "setup of files");
	std::fwrite(src.data(), 1, src.size(), file);
	std::fseek(file, std::min<long>(start, src.size()), SEEK_SET);
	Pass filepass;
	std::uint16_t filesum =
	    copywithname(file, copy, name.c_str(), &filepass);
	std::rewind(copy);
	std::string copied;
	for (int c; (c = std::fgetc(copy)) != EOF;)
		copied += static_cast<char>(c);
	std::fclose(file);
	std::fclose(copy);
	check(filepass.fault == pass.fault, "fault through descriptors");
	check(copied == written, "bytes through descriptors");
	check(filesum == sum, "sum through descriptors");
	return 0;
}
