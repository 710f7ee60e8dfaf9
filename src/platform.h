// The few file operations that POSIX and Windows spell differently.
#ifndef ZIRADA_PLATFORM_H
#define ZIRADA_PLATFORM_H

#include <cstdint>
#include <cstdio>

// Size in bytes of the file open as f, which is then rewound; -1 when f
// cannot seek (a pipe, a terminal).
std::int64_t filesize(std::FILE* f);

enum class Kind { regular, directory, other };

// What the file open as f is; other when that cannot be found out.
Kind filekind(std::FILE* f);

// Whether path names the file open as f, under any spelling or link. A path
// that names nothing (a missing file, a dangling link) is not that file.
bool samefile(std::FILE* f, const char* path);

#endif
