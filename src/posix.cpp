// The platform calls for POSIX systems.

#include "platform.h"

#include <sys/stat.h>

std::int64_t
filesize(std::FILE* f)
{
	if (fseeko(f, 0, SEEK_END) != 0)
		return -1;
	off_t size = ftello(f);
	if (size < 0 || fseeko(f, 0, SEEK_SET) != 0)
		return -1;
	return size;
}

Kind
filekind(std::FILE* f)
{
	struct stat st;
	if (fstat(fileno(f), &st) != 0)
		return Kind::other;
	if (S_ISREG(st.st_mode))
		return Kind::regular;
	if (S_ISDIR(st.st_mode))
		return Kind::directory;
	return Kind::other;
}

bool
samefile(std::FILE* f, const char* path)
{
	struct stat open, named;
	if (fstat(fileno(f), &open) != 0 || stat(path, &named) != 0)
		return false;
	return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}
