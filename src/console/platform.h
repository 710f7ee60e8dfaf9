// The few file operations that POSIX and Windows spell differently.
#ifndef ZIRADA_PLATFORM_H
#define ZIRADA_PLATFORM_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// A file name as the system takes it: bytes on POSIX; UTF-16 on Windows,
// whose code page (the encoding of argv there) cannot spell every name.
#ifdef _WIN32
using Filename = const wchar_t*;
#else
using Filename = const char*;
#endif

// Argument i of the command line as a file name: argv[i] on POSIX; on
// Windows the same argument as the system holds it, which lasts as long
// as the program.
Filename argname(char* argv[], int i);

// A file name as text to compare: the name itself on POSIX; in UTF-8 on
// Windows, since in argv's code page two names of characters it lacks may
// look alike, in memory that lasts as long as the program.
const char* spelling(Filename name);

enum class Kind { regular, directory, other };

// One look at a file: what it is, its size and which file it is.
struct Fileinfo {
	Kind kind;
	int64_t size;     // in bytes; -1 when it has none (a pipe)
	bool identified;  // whether volume and index tell the file
	uint64_t volume;  // device, or on Windows volume serial number
	uint64_t index;   // inode number, or on Windows file index
	int64_t modified; // last change of its data, in nanoseconds
	unsigned perms;   // read, write and execute bits of each class
};

// Readies the process for its files: a write to a pipe with no reader, or
// past the file-size limit, fails with an error to handle rather than
// ending the program. Nothing to do on Windows.
void startup();

// Whether the program has a console of its own, as Windows makes one for
// a console program started from Explorer, which closes as soon as the
// program ends: standard output is a console, and no other process is
// attached to it. Never on POSIX, nor in a Command Prompt or a script,
// nor with standard output redirected.
bool ownconsole();

// Looks at the file open as descriptor fd, through one call on a regular
// file; false when it cannot be looked at.
bool lookat(int fd, Fileinfo* info);

// Looks at the file name leads to, following links; false when it leads
// nowhere.
bool lookup(Filename name, Fileinfo* info);

// Whether a and b have the same volume and index, the identity that the
// system gives a file.
inline bool
samefile(const Fileinfo& a, const Fileinfo& b)
{
	return a.identified && b.identified && a.volume == b.volume &&
	    a.index == b.index;
}

// Whether a and b are one file: the same identity; or, seen through another
// mount (an overlay's merged view, a FUSE mirror, which report another
// device), a regular file of the same index, size and time of change to
// the nanosecond.
inline bool
onefile(const Fileinfo& a, const Fileinfo& b)
{
	return samefile(a, b) ||
	    (a.kind == Kind::regular && b.kind == Kind::regular &&
	        a.index == b.index && a.size == b.size &&
	        a.modified == b.modified);
}

// The program's files are descriptors, read and written as raw bytes: a
// stdio stream would cost a one-file run a third more system calls.
// Neither file ever takes a standard stream's descriptor, even one closed:
// what is printed would go into it.

// The descriptor of the file name opened for reading; -1 on failure.
int openinput(Filename name);

// Closes descriptor fd, whatever the close reports: for a file that was
// only read, or a destination refused before anything was written.
void closefile(int fd);

// The destination as it was opened.
struct Output {
	int fd;       // -1 when it could not be opened
	bool created; // by this run, not there before
};

// The file name opened for writing, created if it is missing but not
// emptied, so that it can be checked before anything in it is lost. A file
// it creates gets perms less the umask, as cp gives; Windows has no such
// bits.
Output openoutput(Filename name, unsigned perms);

// Empties the file info describes, open as descriptor fd, if it is a
// regular file that holds anything; a device or FIFO is left as it is.
// False when a regular file cannot be emptied.
bool emptyfile(int fd, const Fileinfo& info);

// Sets aside room on the disk for the size bytes of a large copy to the
// file info describes, open as descriptor fd, without changing its size:
// the copy then goes in a tenth less time. Only where the system can, on a
// regular file; whatever it reports, the writes tell.
void reserve(int fd, const Fileinfo& info, int64_t size);

// Closes out, the destination opened as name and described by info, and
// returns whether the close succeeded. Unless keep, or when the close
// fails, nothing of what was written is left: a regular file is emptied,
// and removed where name itself still is that file (not a link to it, nor
// a file put in its place since), or wherever name led if this run
// created it. Needs no new descriptor.
bool closeoutput(
    const Output& out, Filename name, const Fileinfo& info, bool keep);

// The descriptor under the stream f (standard output), or -1 for a stream
// that has none.
int descriptor(FILE* f);

// Reads up to n bytes at offset from descriptor fd, whatever its position:
// the count read, 0 at the end of the file, -1 on an error.
long long readat(int fd, void* buf, size_t n, int64_t offset);

// Writes up to n bytes to descriptor fd: the count written, -1 on an
// error.
long long writeto(int fd, const void* buf, size_t n);

#endif
