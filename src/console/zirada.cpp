// zirada: changes the internal name of a TI-83 or TI-83 Plus program file.
//
// usage: zirada source destination newname

#include "zirada.h"

#include "format.h"
#include "platform.h"
#include "rewrite.h"
#include "version.h"

#include <stdint.h>
#include <stdio.h>

namespace {

// An open file's descriptor, closed when it goes out of scope unless
// taken from it.
struct Open {
	int fd;
	~Open()
	{
		if (fd >= 0)
			closefile(fd);
	}
	int take()
	{
		int taken = fd;
		fd = -1;
		return taken;
	}
};

enum Status {
	OK = 0,
	USAGE = 1, // bad arguments; the help text was printed
	FAIL = 2,  // a file could not be used; a message was printed
	QUIET = 2, // standard output is one of the files: nothing printed
};

// Where the two packages named in the help text can be downloaded: the
// build's ZIRADA_SITE. Its default is in the reserved example.org domain,
// so that it cannot lead to a stranger's site.
constexpr char downloadhost[] = ZIRADA_SITE;

Status fail(const char* message);
Status usage();
bool isnamed(const Fileinfo& file, Filename a, Filename b);

} // namespace

int
main(int argc, char* argv[])
{
	startup();
	if (argc < 4)
		return usage();
	const Filename srcname = argname(argv, 1);
	const Filename dstname = argname(argv, 2);
	const char* newname = argv[3];
	// Standard output may be a file of the run: the source, or the
	// destination. A line printed would change it, so such a run is
	// refused before anything is printed, with no message.
	Fileinfo console;
	bool known = lookat(descriptor(stdout), &console);
	if (strieql(spelling(srcname), spelling(dstname)))
		return known && isnamed(console, srcname, dstname) ? QUIET
		                                                   : usage();

	// Every file is closed on the way out, early or not: the browser
	// page runs main again and again in one process.
	Open src{openinput(srcname)};
	Fileinfo in;
	if (src.fd < 0 || !lookat(src.fd, &in) || in.kind == Kind::directory)
		return known && isnamed(console, srcname, dstname)
		    ? QUIET
		    : fail("Error opening input file");
	if (known && onefile(console, in))
		return QUIET;
	// Refused before anything is opened for writing, if the name already
	// leads to the source, or to standard output's file.
	Fileinfo named;
	bool exists = lookup(dstname, &named);
	if (exists && onefile(in, named))
		return usage();
	if (exists && known && onefile(console, named))
		return QUIET;
	if (in.size < 0)
		return fail("Error reading input file");
	if (in.size < int64_t{minsize})
		return fail("Error: input file is too short");

	Output dst = openoutput(dstname, in.perms);
	Open open{dst.fd}; // until closeoutput takes it
	Fileinfo out;
	if (dst.fd < 0 || !lookat(dst.fd, &out))
		return fail("Error opening output file");
	// The name may have been pointed at the source since it was checked;
	// the files actually open decide, before anything is emptied.
	if (onefile(in, out))
		return usage();
	// The lines printed would land in the middle of the copy.
	if (known && onefile(console, out))
		return QUIET;
	if (!emptyfile(dst.fd, out))
		return fail("Error opening output file");
	reserve(dst.fd, out, in.size);
	Fault end;
	uint16_t sum = copywithname(src.fd, in.size, dst.fd, newname, &end);

	// The whole source of the size measured above, up to its old
	// checksum, and still of that size: one that shrank or grew since
	// was not the file measured. A failed write is told first, whatever
	// was left to read.
	Fileinfo now;
	bool readok =
	    end != Fault::read && lookat(src.fd, &now) && now.size == in.size;
	bool writeok = end != Fault::write;
	// A partial copy would look like a program file; none is kept.
	open.take();
	writeok = closeoutput(dst, dstname, out, readok && writeok) && writeok;
	closefile(src.take());
	if (!writeok)
		return fail("Error writing output file");
	if (!readok)
		return fail("Error reading input file");
	printsum(sum);
	return OK;
}

namespace {

// Prints a message line and the empty line that follows every message.
Status
fail(const char* message)
{
	printf("%s\n\n", message);
	return FAIL;
}

// The help text; and started from Explorer, whose console window would
// close with it unread, a line that says where to run the program, kept
// on screen until Enter is pressed.
Status
usage()
{
	helpmsg();
	if (ownconsole()) {
		puts(
		    "Run zirada in a Command Prompt. Press Enter to close this window.");
		fflush(stdout);
		for (int c = getchar(); c != EOF && c != '\n'; c = getchar()) {
		}
	}
	return USAGE;
}

// Whether a or b leads to file, under any spelling or link.
bool
isnamed(const Fileinfo& file, Filename a, Filename b)
{
	Fileinfo named;
	return (lookup(a, &named) && onefile(file, named)) ||
	    (lookup(b, &named) && onefile(file, named));
}

} // namespace

void
helpmsg()
{
	static const char* const text[] = {
	    "zirada v" ZIRADA_VERSION
	    "  - changes the internal names of ti-83(+) program files",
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
		puts(line);
	printf("%s/lib/zirada.zip for dos, and\n", downloadhost);
	printf("%s/lib/zirada.tar.gz for linux\n", downloadhost);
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
