// The platform calls for POSIX systems.

#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
	info.modified =
	    static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 +
	    st.st_mtim.tv_nsec;
	info.perms = st.st_mode & 0777;
	return info;
}

// fd moved above the standard streams' descriptors, where one of them is
// closed and the file took its place; -1 if it cannot be.
int
abovestd(int fd)
{
	if (fd < 0 || fd > STDERR_FILENO)
		return fd;
	int moved = fcntl(fd, F_DUPFD, STDERR_FILENO + 1);
	close(fd);
	return moved;
}

// The stream for fd, or null; fd is closed if it has none.
std::FILE*
streamof(int fd, const char* mode)
{
	std::FILE* f = fd < 0 ? nullptr : fdopen(fd, mode);
	if (f == nullptr && fd >= 0)
		close(fd);
	return f;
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

void
startup()
{
	std::signal(SIGPIPE, SIG_IGN);
	std::signal(SIGXFSZ, SIG_IGN);
}

bool
lookup(const Filename& name, Fileinfo* info)
{
	struct stat st;
	if (stat(name.c_str(), &st) != 0)
		return false;
	*info = describe(st);
	return true;
}

std::FILE*
openinput(const Filename& name)
{
	return streamof(abovestd(open(name.c_str(), O_RDONLY)), "rb");
}

Output
openoutput(const Filename& name, unsigned perms)
{
	// O_CREAT alone cannot tell whether it created the file. O_EXCL can,
	// but refuses every name that is there, a link to nowhere included;
	// such a link is followed by the open without it.
	bool created = true;
	int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, perms);
	if (fd < 0 && errno == EEXIST) {
		created = false;
		fd = open(name.c_str(), O_WRONLY);
		if (fd < 0 && errno == ENOENT) {
			created = true;
			fd = open(name.c_str(), O_WRONLY | O_CREAT, perms);
		}
	}
	std::FILE* f = streamof(abovestd(fd), "wb");
	if (f == nullptr)
		return {nullptr, false};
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
