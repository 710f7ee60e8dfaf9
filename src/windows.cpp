// The platform calls for Windows.

#include "platform.h"

#include <fcntl.h>
#include <io.h>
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

HANDLE
handleof(std::FILE* f)
{
	return handleof(_fileno(f));
}

// A file's identity: the volume it is on and its index there. st_ino is
// always 0 on Windows, so stat cannot tell two files apart.
bool
identity(HANDLE h, BY_HANDLE_FILE_INFORMATION* info)
{
	return h != INVALID_HANDLE_VALUE &&
	    GetFileInformationByHandle(h, info) != 0;
}

bool
same(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b)
{
	return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
	    a.nFileIndexHigh == b.nFileIndexHigh &&
	    a.nFileIndexLow == b.nFileIndexLow;
}

// The file name leads to, opened with access (0 needs no rights to the
// file) and flags; FILE_FLAG_BACKUP_SEMANTICS lets a folder open too.
HANDLE
openname(const Filename& name, DWORD access, DWORD flags)
{
	return CreateFileW(name.c_str(), access,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
	    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
}

// What the file open as descriptor fd is; closeoutput asks it of a
// descriptor that outlives its stream.
Kind
kindof(int fd)
{
	struct _stat64 st;
	if (_fstat64(fd, &st) != 0)
		return Kind::other;
	if ((st.st_mode & _S_IFMT) == _S_IFREG)
		return Kind::regular;
	if ((st.st_mode & _S_IFMT) == _S_IFDIR)
		return Kind::directory;
	return Kind::other;
}

// Removes the file that name itself is, if it is still the file known by
// its identity: checked and deleted through one handle, so that a file
// put in its place meanwhile is never the one removed.
void
removeif(const Filename& name, const BY_HANDLE_FILE_INFORMATION& known)
{
	HANDLE h = openname(name, DELETE, FILE_FLAG_OPEN_REPARSE_POINT);
	BY_HANDLE_FILE_INFORMATION named;
	if (identity(h, &named) && same(named, known)) {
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
	Filename name(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
	MultiByteToWideChar(CP_ACP, 0, argv[i], -1, name.data(), n);
	name.pop_back(); // the terminating NUL, which std::wstring keeps itself
	return name;
}

std::string
spelling(const Filename& name)
{
	int n = WideCharToMultiByte(CP_UTF8, 0, name.data(),
	    static_cast<int>(name.size()), nullptr, 0, nullptr, nullptr);
	std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
	WideCharToMultiByte(CP_UTF8, 0, name.data(),
	    static_cast<int>(name.size()), text.data(), n, nullptr, nullptr);
	return text;
}

std::FILE*
openinput(const Filename& name)
{
	return _wfopen(name.c_str(), L"rb");
}

std::FILE*
openoutput(const Filename& name)
{
	// _wfopen's "wb" would truncate; the same flags without _O_TRUNC.
	int fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_BINARY,
	    _S_IREAD | _S_IWRITE);
	if (fd < 0)
		return nullptr;
	std::FILE* f = _wfdopen(fd, L"wb");
	if (f == nullptr)
		_close(fd);
	return f;
}

bool
emptyfile(std::FILE* f)
{
	int fd = _fileno(f);
	return kindof(fd) != Kind::regular || _chsize_s(fd, 0) == 0;
}

bool
closeoutput(std::FILE* f, const Filename& name, bool keep)
{
	// A second descriptor outlives fclose, which may still write what
	// stdio holds, or fail.
	int fd = _dup(_fileno(f));
	bool closed = std::fclose(f) == 0;
	if (fd < 0)
		return closed;
	BY_HANDLE_FILE_INFORMATION written;
	bool discard = (!keep || !closed) && kindof(fd) == Kind::regular &&
	    _chsize_s(fd, 0) == 0 && identity(handleof(fd), &written);
	closed = _close(fd) == 0 && closed;
	// An open file cannot be deleted; its identity is known from before.
	if (discard)
		removeif(name, written);
	return closed;
}

std::int64_t
filesize(std::FILE* f)
{
	// Seeking a pipe or a console may appear to work; only a disk file
	// has a size.
	if (GetFileType(handleof(f)) != FILE_TYPE_DISK ||
	    _fseeki64(f, 0, SEEK_END) != 0)
		return -1;
	__int64 size = _ftelli64(f);
	if (size < 0 || _fseeki64(f, 0, SEEK_SET) != 0)
		return -1;
	return size;
}

std::int64_t
fileoffset(std::FILE* f)
{
	return _ftelli64(f);
}

Kind
filekind(std::FILE* f)
{
	return kindof(_fileno(f));
}

bool
samefile(std::FILE* f, const Filename& name)
{
	BY_HANDLE_FILE_INFORMATION open, named;
	if (!identity(handleof(f), &open))
		return false;
	HANDLE h = openname(name, 0, 0);
	bool alike = identity(h, &named) && same(open, named);
	if (h != INVALID_HANDLE_VALUE)
		CloseHandle(h);
	return alike;
}

bool
samefile(std::FILE* a, std::FILE* b)
{
	BY_HANDLE_FILE_INFORMATION ia, ib;
	return identity(handleof(a), &ia) && identity(handleof(b), &ib) &&
	    same(ia, ib);
}
