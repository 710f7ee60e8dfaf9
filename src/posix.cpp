// The platform calls for POSIX systems.

#include "platform.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The modification time in nanoseconds. Linux and the BSDs name it
// st_mtim, macOS st_mtimespec (the build finds which); a system with
// neither gives whole seconds.
std::int64_t
modified(const struct stat& st)
{
#if defined(HAVE_STRUCT_STAT_ST_MTIM)
	const struct timespec& t = st.st_mtim;
#elif defined(HAVE_STRUCT_STAT_ST_MTIMESPEC)
	const struct timespec& t = st.st_mtimespec;
#else
	const struct timespec t = {st.st_mtime, 0};
#endif
	return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Fileinfo
describe(const struct stat& st)
{
	Fileinfo info{};
	info.kind = S_ISREG(st.st_mode) ? Kind::regular
	    : S_ISDIR(st.st_mode)       ? Kind::directory
	                                : Kind::other;
	info.size = S_ISREG(st.st_mode) ? st.st_size : -1;
	info.identified = true;
	info.volume = st.st_dev;
	info.index = st.st_ino;
	info.modified = modified(st);
	return info;
}

// A block device has no size in its status; its end tells it. The
// position is put back for the stream above.
std::int64_t
seeksize(int fd)
{
	off_t at = lseek(fd, 0, SEEK_CUR);
	off_t end = at < 0 ? -1 : lseek(fd, 0, SEEK_END);
	if (end < 0 || lseek(fd, at, SEEK_SET) != at)
		return -1;
	return end;
}

// Removes the file written, known by info: name itself when it is that
// file; and when this run created the file, through a link that led
// nowhere, the file that name now leads to.
void
removewritten(const Filename& name, const Fileinfo& info, bool created)
{
	struct stat st;
	if (info.kind != Kind::regular)
		return;
	if (lstat(name.c_str(), &st) == 0 && samefile(describe(st), info)) {
		unlink(name.c_str());
		return;
	}
	if (!created)
		return;
	char* real = realpath(name.c_str(), nullptr);
	if (real != nullptr && lstat(real, &st) == 0 &&
	    samefile(describe(st), info))
		unlink(real);
	std::free(real);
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

bool
lookat(std::FILE* f, Fileinfo* info)
{
	struct stat st;
	if (fstat(fileno(f), &st) != 0)
		return false;
	*info = describe(st);
	if (S_ISBLK(st.st_mode))
		info->size = seeksize(fileno(f));
	return true;
}

bool
leadsto(const Filename& name, const Fileinfo& source)
{
	struct stat st;
	return stat(name.c_str(), &st) == 0 && issource(source, describe(st));
}

std::FILE*
openinput(const Filename& name)
{
	return std::fopen(name.c_str(), "rb");
}

Output
openoutput(const Filename& name)
{
	// O_CREAT alone cannot tell whether it created the file. O_EXCL can,
	// but refuses every name that is there, a link to nowhere included;
	// such a link is followed by the open without it.
	bool created = true;
	int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
	if (fd < 0 && errno == EEXIST) {
		created = false;
		fd = open(name.c_str(), O_WRONLY);
		if (fd < 0 && errno == ENOENT) {
			created = true;
			fd = open(name.c_str(), O_WRONLY | O_CREAT, 0666);
		}
	}
	if (fd < 0)
		return {nullptr, false};
	std::FILE* f = fdopen(fd, "wb");
	if (f == nullptr) {
		close(fd);
		return {nullptr, false};
	}
	// Nothing held back in the stream: whatever has been written is in
	// the file, so that it can be discarded through the descriptor.
	setvbuf(f, nullptr, _IONBF, 0);
	return {f, created};
}

bool
emptyfile(std::FILE* f, const Fileinfo& info)
{
	// A new file is left alone: ext4 takes a truncation to zero for a
	// file being replaced and writes it back at close, which costs a
	// large copy a third of its time.
	return info.kind != Kind::regular || info.size == 0 ||
	    ftruncate(fileno(f), 0) == 0;
}

bool
closeoutput(
    const Output& out, const Filename& name, const Fileinfo& info, bool keep)
{
	if (!keep) {
		// Through the descriptor still open, so that the file emptied
		// is the one written, and no other descriptor is needed.
		if (info.kind == Kind::regular)
			ftruncate(fileno(out.file), 0);
		removewritten(name, info, out.created);
		std::fclose(out.file);
		return true;
	}
	// The last close of a file is the one that reports a failed
	// write-back.
	if (std::fclose(out.file) == 0)
		return true;
	// Its descriptor is free again: the file is emptied through name if
	// name still leads to it.
	int fd = open(name.c_str(), O_WRONLY);
	struct stat st;
	if (fd >= 0 && fstat(fd, &st) == 0 && samefile(describe(st), info) &&
	    S_ISREG(st.st_mode))
		ftruncate(fd, 0);
	if (fd >= 0)
		close(fd);
	removewritten(name, info, out.created);
	return false;
}

std::int64_t
filesize(std::FILE* f)
{
	Fileinfo info;
	if (fileno(f) >= 0)
		return lookat(f, &info) ? info.size : -1;
	if (fseeko(f, 0, SEEK_END) != 0)
		return -1;
	off_t size = ftello(f);
	if (size < 0 || fseeko(f, 0, SEEK_SET) != 0)
		return -1;
	return size;
}

int
descriptor(std::FILE* f)
{
	return fileno(f);
}

long long
readat(int fd, void* buf, std::size_t n, std::int64_t offset)
{
	ssize_t got;
	do
		got = pread(fd, buf, n, offset);
	while (got < 0 && errno == EINTR);
	return got;
}

long long
writeto(int fd, const void* buf, std::size_t n)
{
	ssize_t put;
	do
		put = write(fd, buf, n);
	while (put < 0 && errno == EINTR);
	return put;
}
