// The few file operations that POSIX and Windows spell differently.
#ifndef ZIRADA_PLATFORM_H
#define ZIRADA_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A file name as the system takes it: bytes on POSIX; UTF-16 on Windows,
// whose code page (the encoding of argv there) cannot spell every name.
#ifdef _WIN32
using Filename = std::wstring;
#else
using Filename = std::string;
#endif

// Argument i of the command line as a file name: argv[i] on POSIX; on
// Windows the same argument as the system holds it.
Filename argname(char* argv[], int i);

// A file name as text to compare: the name itself on POSIX; in UTF-8 on
// Windows, since in argv's code page two names of characters it lacks may
// look alike.
std::string spelling(const Filename& name);

enum class Kind { regular, directory, other };

// One look at a file: what it is, its size and which file it is.
struct Fileinfo {
	Kind kind;
	std::int64_t size;     // in bytes; -1 when it has none (a pipe)
	bool identified;       // whether volume and index tell the file
	std::uint64_t volume;  // device, or on Windows volume serial number
	std::uint64_t index;   // inode number, or on Windows file index
	std::int64_t modified; // last change of its data, in nanoseconds
	unsigned perms;        // read, write and execute bits of each class
};

// Readies the process for its files: a write to a pipe with no reader, or
// past the file-size limit, fails with an error to handle rather than
// ending the program. Nothing to do on Windows.
void startup();

// Looks at the file open as f, through one call on a regular file; false
// when it cannot be looked at.
bool lookat(std::FILE* f, Fileinfo* info);

// Looks at the file name leads to, following links; false when it leads
// nowhere.
bool lookup(const Filename& name, Fileinfo* info);

// Whether a and b are one file: the same volume and index.
inline bool
samefile(const Fileinfo& a, const Fileinfo& b)
{
	return a.identified && b.identified && a.volume == b.volume &&
	    a.index == b.index;
}

// Whether b is the file a is: the same file; or, seen through another
// mount (an overlay's merged view, a FUSE mirror, which report another
// device), a regular file of the same index, size and time of change to
// the nanosecond.
inline bool
issource(const Fileinfo& a, const Fileinfo& b)
{
	return samefile(a, b) ||
	    (a.kind == Kind::regular && b.kind == Kind::regular &&
	        a.index == b.index && a.size == b.size &&
	        a.modified == b.modified);
}

// The file name opened for reading as a raw byte stream; null on failure.
// Neither file ever takes a standard stream's descriptor, even one closed:
// what is printed would go into it.
std::FILE* openinput(const Filename& name);

// The destination as it was opened.
struct Output {
	std::FILE* file; // null when it could not be opened
	bool created;    // by this run, not there before
};

// The file name opened for writing as a raw, unbuffered byte stream,
// created if it is missing but not emptied, so that it can be checked
// before anything in it is lost. A file it creates gets perms less the
// umask, as cp gives; Windows has no such bits.
Output openoutput(const Filename& name, unsigned perms);

// Empties the file info describes, open as f, if it is a regular file
// that holds anything; a device or FIFO is left as it is. False when a
// regular file cannot be emptied.
bool emptyfile(std::FILE* f, const Fileinfo& info);

// Closes out, the destination opened as name and described by info, and
// returns whether the close succeeded. Unless keep, or when the close
// fails, nothing of what was written is left: a regular file is emptied,
// and removed where name itself still is that file (not a link to it, nor
// a file put in its place since), or wherever name led if this run
// created it. Needs no new descriptor.
bool closeoutput(
    const Output& out, const Filename& name, const Fileinfo& info, bool keep);

// Size in bytes of the file open as f: a regular file's as the system
// knows it, a block device's by seeking; -1 when it has none. A stream
// without a descriptor is measured by seeking, and rewound.
std::int64_t filesize(std::FILE* f);

// The descriptor under f, or -1 for a stream that has none (one in
// memory).
int descriptor(std::FILE* f);

// Reads up to n bytes at offset from descriptor fd, whatever its position:
// the count read, 0 at the end of the file, -1 on an error.
long long readat(int fd, void* buf, std::size_t n, std::int64_t offset);

// Writes up to n bytes to descriptor fd: the count written, -1 on an
// error.
long long writeto(int fd, const void* buf, std::size_t n);

#endif
