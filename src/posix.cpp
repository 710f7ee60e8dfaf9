// The platform calls for POSIX systems.

#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool
same(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

Filename
argname(char* argv[], int i)
{
	return argv[i];
}

std::string
spelling(const Filename& name)
{
	return name;
}

std::FILE*
openinput(const Filename& name)
{
	return std::fopen(name.c_str(), "rb");
}

std::FILE*
openoutput(const Filename& name)
{
	// fopen's "wb" would truncate; the same flags without O_TRUNC.
	int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0666);
	if (fd < 0)
		return nullptr;
	std::FILE* f = fdopen(fd, "wb");
	if (f == nullptr)
		close(fd);
	return f;
}

bool
emptyfile(std::FILE* f)
{
	struct stat st;
	if (fstat(fileno(f), &st) != 0)
		return false;
	// A new file is left alone: ext4 takes a truncation to zero for a
	// file being replaced and writes it back at close, which costs a
	// large copy a third of its time.
	return !S_ISREG(st.st_mode) || st.st_size == 0 ||
	    ftruncate(fileno(f), 0) == 0;
}

bool
closeoutput(std::FILE* f, const Filename& name, bool keep)
{
	// A second descriptor outlives fclose, which may still write what
	// stdio holds, or fail. Being the last one, its close is the one that
	// reports a write-back error.
	int fd = dup(fileno(f));
	bool closed = std::fclose(f) == 0;
	if (fd < 0)
		return closed;
	struct stat open, named;
	if ((!keep || !closed) && fstat(fd, &open) == 0 &&
	    S_ISREG(open.st_mode) && ftruncate(fd, 0) == 0 &&
	    lstat(name.c_str(), &named) == 0 && same(open, named))
		unlink(name.c_str());
	return close(fd) == 0 && closed;
}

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

std::int64_t
fileoffset(std::FILE* f)
{
	return ftello(f);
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
samefile(std::FILE* f, const Filename& name)
{
	struct stat open, named;
	return fstat(fileno(f), &open) == 0 &&
	    stat(name.c_str(), &named) == 0 && same(open, named);
}

bool
samefile(std::FILE* a, std::FILE* b)
{
	struct stat sa, sb;
	return fstat(fileno(a), &sa) == 0 && fstat(fileno(b), &sb) == 0 &&
	    same(sa, sb);
}
