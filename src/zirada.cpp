// zirada: changes the internal name of a TI-83 or TI-83 Plus program file.
//
// usage: zirada source destination newname

#include "platform.h"
#include "rewrite.h"

#include <cstdio>

namespace {

enum Status {
	OK = 0,
	USAGE = 1, // bad arguments; the help text was printed
	FAIL = 2,  // a file could not be used; a message was printed
};

// Where the two packages named in the help text can be downloaded. The
// example.org domain is reserved, so it cannot lead to a stranger's site.
constexpr char downloadhost[] = "zirada.example.org";

Status fail(const char* message);
Status usage();

} // namespace

void helpmsg();
int strieql(const char* a, const char* b);

int
main(int argc, char* argv[])
{
	if (argc < 4 || strieql(argv[1], argv[2]))
		return usage();
	const char* srcpath = argv[1];
	const char* dstpath = argv[2];
	const char* newname = argv[3];

	std::FILE* src = std::fopen(srcpath, "rb");
	if (src == nullptr || filekind(src) == Kind::directory)
		return fail("Error opening input file");
	// Opening the destination would empty the source before it is read.
	if (samefile(src, dstpath))
		return usage();
	std::int64_t size = filesize(src);
	if (size < 0)
		return fail("Error reading input file");
	if (size < minsize)
		return fail("Error: input file is too short");

	std::FILE* dst = std::fopen(dstpath, "wb");
	if (dst == nullptr)
		return fail("Error opening output file");
	std::uint16_t sum = copywithname(src, dst, newname);

	bool readok = !std::ferror(src) && !std::feof(src);
	bool writeok = !std::ferror(dst) && std::fflush(dst) == 0;
	// Asked of the open stream, so that no device or FIFO is ever removed.
	bool regular = filekind(dst) == Kind::regular;
	writeok = std::fclose(dst) == 0 && writeok;
	std::fclose(src);
	if (!readok || !writeok) {
		// A truncated copy would look like a program file; leave none.
		if (regular)
			std::remove(dstpath);
		return fail(readok ? "Error writing output file"
		                   : "Error reading input file");
	}
	printsum(sum);
	return OK;
}

namespace {

// Prints a message line and the empty line that follows every message.
Status
fail(const char* message)
{
	std::printf("%s\n\n", message);
	return FAIL;
}

Status
usage()
{
	helpmsg();
	return USAGE;
}

} // namespace

void
helpmsg()
{
	static const char* const text[] = {
	    "zirada v1.0  - changes the internal names of ti-83(+) program files",
	    "Usage: zirada source destination newname\n",
	    "source:      the original file of which you want the name changed",
	    "destination: the new file containing the renamed program",
	    "newname:     the new name you want the program to have\n",
	    "NOTE:",
	    "1) The source and destination file CAN'T be the same",
	    "2) I did NOT put any limitations on the characters in the name,",
	    "   so it's up to you to be careful.\n",
	    "Have fun with this program",
	    "-- Duzurirez\n",
	    "",
	    "The complete package can be located at ",
	};

	for (const char* line : text)
		std::puts(line);
	std::printf("%s/lib/zirada.zip for dos, and\n", downloadhost);
	std::printf("%s/lib/zirada.tar.gz for linux\n", downloadhost);
}

// Whether a and b are equal apart from the case of ASCII letters; bytes
// from 128 up are compared as they are, whatever the locale.
int
strieql(const char* a, const char* b)
{
	auto upper = [](char c) {
		return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
	};

	while (*a != '\0' && upper(*a) == upper(*b)) {
		a++;
		b++;
	}
	return *a == '\0' && *b == '\0';
}
