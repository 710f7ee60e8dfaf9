// The platform calls for POSIX systems.

#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The modification time in nanoseconds. Linux and the BSDs name it
// st_mtim, macOS st_mtimespec (the build finds which); a system with
// neither gives whole seconds.
int64_t
modified(const struct stat& st)
{
#if defined(HAVE_STRUCT_STAT_ST_MTIM)
	const struct timespec& t = st.st_mtim;
#elif defined(HAVE_STRUCT_STAT_ST_MTIMESPEC)
	const struct timespec& t = st.st_mtimespec;
#else
	const struct timespec t = {st.st_mtime, 0};
#endif
	return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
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

// A block device has no size in its status; its end tells it. The
// position is put back.
int64_t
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
removewritten(Filename name, const Fileinfo& info, bool created)
{
	struct stat st;
	if (info.kind != Kind::regular)
		return;
	if (lstat(name, &st) == 0 && samefile(describe(st), info)) {
		unlink(name);
		return;
	}
	if (!created)
		return;
	char* real = realpath(name, nullptr);
	if (real != nullptr && lstat(real, &st) == 0 &&
	    samefile(describe(st), info))
		unlink(real);
	free(real);
}

} // namespace

Filename
argname(char* argv[], int i)
{
	return argv[i];
}

const char*
spelling(Filename name)
{
	return name;
}

bool
ownconsole()
{
	return false;
}

bool
lookat(int fd, Fileinfo* info)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return false;
	*info = describe(st);
	if (S_ISBLK(st.st_mode))
		info->size = seeksize(fd);
	return true;
}

void
startup()
{
	// Blocked, the two signals stay pending and the writes fail with
	// EPIPE and EFBIG: one system call, where ignoring them takes one
	// each.
	sigset_t writes;
	sigemptyset(&writes);
	sigaddset(&writes, SIGPIPE);
	sigaddset(&writes, SIGXFSZ);
	sigprocmask(SIG_BLOCK, &writes, nullptr);
}

bool
lookup(Filename name, Fileinfo* info)
{
	struct stat st;
	if (stat(name, &st) != 0)
		return false;
	*info = describe(st);
	return true;
}

int
openinput(Filename name)
{
	// A FIFO would wait for a writer, and is refused anyway: it has no
	// size. Reading a regular file or a disk is the same either way.
	return abovestd(open(name, O_RDONLY | O_NONBLOCK));
}

void
closefile(int fd)
{
	close(fd);
}

Output
openoutput(Filename name, unsigned perms)
{
	// O_CREAT alone cannot tell whether it created the file. O_EXCL can,
	// but refuses every name that is there, a link to nowhere included;
	// such a link is followed by the open without it.
	bool created = true;
	int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, perms);
	if (fd < 0 && errno == EEXIST) {
		created = false;
		fd = open(name, O_WRONLY);
		if (fd < 0 && errno == ENOENT) {
			created = true;
			fd = open(name, O_WRONLY | O_CREAT, perms);
		}
	}
	// A file made here that cannot be moved above the standard streams'
	// descriptors is not left behind by the failed run.
	struct stat st;
	bool low =
	    created && fd >= 0 && fd <= STDERR_FILENO && fstat(fd, &st) == 0;
	fd = abovestd(fd);
	if (fd < 0 && low)
		removewritten(name, describe(st), true);
	return {fd, fd >= 0 && created};
}

bool
emptyfile(int fd, const Fileinfo& info)
{
	// A new file is left alone: ext4 takes a truncation to zero for a
	// file being replaced and writes it back at close, which costs a
	// large copy a third of its time.
	return info.kind != Kind::regular || info.size == 0 ||
	    ftruncate(fd, 0) == 0;
}

void
reserve(int fd, const Fileinfo& info, int64_t size)
{
	// Under a megabyte the call would cost more than it saves. With its
	// size kept, a file cut short by a signal is no longer than written.
#if defined(__linux__) && defined(FALLOC_FL_KEEP_SIZE)
	if (info.kind == Kind::regular && size >= 1 << 20)
		fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
#else
	(void)fd, (void)info, (void)size;
#endif
}

bool
closeoutput(const Output& out, Filename name, const Fileinfo& info, bool keep)
{
	if (!keep) {
		// Through the descriptor still open, so that the file emptied
		// is the one written, and no other descriptor is needed.
		if (info.kind == Kind::regular)
			ftruncate(out.fd, 0);
		removewritten(name, info, out.created);
		close(out.fd);
		return true;
	}
	// The last close of a file is the one that reports a failed
	// write-back.
	if (close(out.fd) == 0)
		return true;
	// Its descriptor is free again: the file is emptied through name if
	// name still leads to it.
	int fd = open(name, O_WRONLY);
	struct stat st;
	if (fd >= 0 && fstat(fd, &st) == 0 && samefile(describe(st), info) &&
	    S_ISREG(st.st_mode))
		ftruncate(fd, 0);
	if (fd >= 0)
		close(fd);
	removewritten(name, info, out.created);
	return false;
}

int
descriptor(FILE* f)
{
	return fileno(f);
}

long long
readat(int fd, void* buf, size_t n, int64_t offset)
{
	ssize_t got;
	do
		got = pread(fd, buf, n, offset);
	while (got < 0 && errno == EINTR);
	return got;
}

long long
writeto(int fd, const void* buf, size_t n)
{
	ssize_t put;
	do
		put = write(fd, buf, n);
	while (put < 0 && errno == EINTR);
	return put;
}
