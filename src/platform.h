// The few file operations that POSIX and Windows spell differently.
#ifndef ZIRADA_PLATFORM_H
#define ZIRADA_PLATFORM_H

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

// The file name opened for reading as a raw byte stream; null on failure.
std::FILE* openinput(const Filename& name);

// The file name opened for writing as a raw byte stream, created if it is
// missing but not emptied, so that it can be checked before anything in
// it is lost; null on failure.
std::FILE* openoutput(const Filename& name);

// Empties f if it is a regular file; a device or FIFO is left as it is.
// False when a regular file cannot be emptied.
bool emptyfile(std::FILE* f);

// Closes f, the destination opened as name, and returns whether the close
// succeeded. Unless keep, nothing of what was written is left: a regular
// file is emptied, and removed if name itself still is that file (not a
// link to it, nor a file put in its place since).
bool closeoutput(std::FILE* f, const Filename& name, bool keep);

// Size in bytes of the file open as f, which is then rewound; -1 when f
// cannot seek (a pipe, a terminal).
std::int64_t filesize(std::FILE* f);

// The position of f in bytes from the start; -1 when it cannot be told.
std::int64_t fileoffset(std::FILE* f);

enum class Kind { regular, directory, other };

// What the file open as f is; other when that cannot be found out.
Kind filekind(std::FILE* f);

// Whether name leads to the file open as f, under any spelling or link. A
// name that leads nowhere (a missing file, a dangling link) is not that
// file.
bool samefile(std::FILE* f, const Filename& name);

// Whether a and b are open on the same file.
bool samefile(std::FILE* a, std::FILE* b);

#endif
