// The platform calls for Windows.

#include "platform.h"

#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <windows.h>

// The C runtime's own splitting of the command line, which made argv; the
// wide form gives the arguments as the system holds them.
extern "C" {
struct _startupinfo {
	int newmode;
};
int __wgetmainargs(
    int* argc, wchar_t*** argv, wchar_t*** env, int glob, _startupinfo* info);
extern int _dowildcard;
}

namespace {

HANDLE
handleof(int fd)
{
	return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// What a handle is open on. st_ino is always 0 on Windows, so the file's
// identity is its volume and its index there.
bool
describe(HANDLE h, Fileinfo* info)
{
	*info = Fileinfo{Kind::other, -1, false, 0, 0, 0, 0};
	if (h == INVALID_HANDLE_VALUE)
		return false;
	// Seeking a pipe or a console may appear to work; only a disk file
	// has a size.
	if (GetFileType(h) != FILE_TYPE_DISK)
		return true;
	BY_HANDLE_FILE_INFORMATION file;
	if (GetFileInformationByHandle(h, &file) == 0)
		return false;
	bool folder = file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
	auto wide = [](DWORD high, DWORD low) {
		return static_cast<uint64_t>(high) << 32 | low;
	};
	info->kind = folder ? Kind::directory : Kind::regular;
	info->size = folder
	    ? -1
	    : static_cast<int64_t>(wide(file.nFileSizeHigh, file.nFileSizeLow));
	info->identified = true;
	info->volume = file.dwVolumeSerialNumber;
	info->index = wide(file.nFileIndexHigh, file.nFileIndexLow);
	// In units of 100 ns.
	info->modified =
	    static_cast<int64_t>(wide(file.ftLastWriteTime.dwHighDateTime,
	        file.ftLastWriteTime.dwLowDateTime)) *
	    100;
	return true;
}

// The file name leads to, opened with access (0 needs no rights to the
// file) and flags; FILE_FLAG_BACKUP_SEMANTICS lets a folder open too.
HANDLE
openname(Filename name, DWORD access, DWORD flags)
{
	return CreateFileW(name, access,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
	    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// Removes the file known by info that name leads to: name itself, or
// through links when follow. Checked and deleted through one handle, so
// that a file put in its place meanwhile is never the one removed.
void
removeif(Filename name, const Fileinfo& known, bool follow)
{
	HANDLE h =
	    openname(name, DELETE, follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
	Fileinfo named;
	if (describe(h, &named) && samefile(named, known)) {
		FILE_DISPOSITION_INFO gone{TRUE};
		SetFileInformationByHandle(
		    h, FileDispositionInfo, &gone, sizeof gone);
	}
	if (h != INVALID_HANDLE_VALUE)
		CloseHandle(h);
}

} // namespace

Filename
argname(char* argv[], int i)
{
	int argc;
	wchar_t **wargv, **wenv;
	_startupinfo info{0};
	if (__wgetmainargs(&argc, &wargv, &wenv, _dowildcard, &info) == 0 &&
	    i < argc)
		return wargv[i];
	// argv's own text, in the code page, is the next best thing.
	int n = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, nullptr, 0);
	wchar_t* name = static_cast<wchar_t*>(
	    calloc(n > 0 ? static_cast<size_t>(n) : 1, sizeof(wchar_t)));
	if (name == nullptr)
		return L"";
	MultiByteToWideChar(CP_ACP, 0, argv[i], -1, name, n);
	return name;
}

const char*
spelling(Filename name)
{
	int n = WideCharToMultiByte(
	    CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
	char* text =
	    static_cast<char*>(calloc(n > 0 ? static_cast<size_t>(n) : 1, 1));
	if (text == nullptr)
		return "";
	WideCharToMultiByte(CP_UTF8, 0, name, -1, text, n, nullptr, nullptr);
	return text;
}

bool
lookat(int fd, Fileinfo* info)
{
	return describe(handleof(fd), info);
}

void
startup()
{
}

bool
ownconsole()
{
	DWORD mode;
	DWORD attached[2];
	return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
	    GetConsoleProcessList(attached, 2) == 1;
}

bool
lookup(Filename name, Fileinfo* info)
{
	HANDLE h = openname(name, 0, 0);
	bool found = describe(h, info);
	if (h != INVALID_HANDLE_VALUE)
		CloseHandle(h);
	return found;
}

int
openinput(Filename name)
{
	return _wopen(name, _O_RDONLY | _O_BINARY);
}

void
closefile(int fd)
{
	_close(fd);
}

Output
openoutput(Filename name, unsigned)
{
	// OPEN_ALWAYS creates a missing file and empties none, and says
	// which it did. Shared for deletion, so that a failed run can
	// remove the file while it is still open.
	HANDLE h = CreateFileW(name, GENERIC_WRITE,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
	    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
	if (h == INVALID_HANDLE_VALUE)
		return {-1, false};
	bool created = GetLastError() != ERROR_ALREADY_EXISTS;
	int fd = _open_osfhandle(
	    reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
	if (fd < 0) {
		CloseHandle(h);
		return {-1, false};
	}
	return {fd, created};
}

bool
emptyfile(int fd, const Fileinfo& info)
{
	return info.kind != Kind::regular || info.size == 0 ||
	    _chsize_s(fd, 0) == 0;
}

void
reserve(int, const Fileinfo&, int64_t)
{
}

bool
closeoutput(const Output& out, Filename name, const Fileinfo& info, bool keep)
{
	bool discard = !keep && info.kind == Kind::regular;
	if (discard)
		_chsize_s(out.fd, 0);
	bool closed = _close(out.fd) == 0;
	if (keep && !closed && info.kind == Kind::regular) {
		// Emptied through name, if it still leads to the file.
		HANDLE h = openname(name, GENERIC_WRITE, 0);
		Fileinfo named;
		if (describe(h, &named) && samefile(named, info))
			SetEndOfFile(h);
		if (h != INVALID_HANDLE_VALUE)
			CloseHandle(h);
		discard = true;
	}
	if (discard)
		removeif(name, info, out.created);
	return closed || !keep;
}

int
descriptor(FILE* f)
{
	return _fileno(f);
}

long long
readat(int fd, void* buf, size_t n, int64_t offset)
{
	OVERLAPPED at{};
	at.Offset = static_cast<DWORD>(offset);
	at.OffsetHigh = static_cast<DWORD>(offset >> 32);
	DWORD got;
	if (ReadFile(handleof(fd), buf, static_cast<DWORD>(n), &got, &at))
		return got;
	return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

long long
writeto(int fd, const void* buf, size_t n)
{
	DWORD put;
	if (WriteFile(handleof(fd), buf, static_cast<DWORD>(n), &put, nullptr))
		return put;
	return -1;
}
