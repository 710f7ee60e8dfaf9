// The platform calls for Windows.

#include "platform.h"

#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace {

HANDLE
handleof(std::FILE* f)
{
	return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
}

// A file's identity: the volume it is on and its index there. st_ino is
// always 0 on Windows, so stat cannot tell two files apart.
bool
identity(HANDLE h, BY_HANDLE_FILE_INFORMATION* info)
{
	return h != INVALID_HANDLE_VALUE &&
	    GetFileInformationByHandle(h, info) != 0;
}

} // namespace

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

Kind
filekind(std::FILE* f)
{
	struct _stat64 st;
	if (_fstat64(_fileno(f), &st) != 0)
		return Kind::other;
	if ((st.st_mode & _S_IFMT) == _S_IFREG)
		return Kind::regular;
	if ((st.st_mode & _S_IFMT) == _S_IFDIR)
		return Kind::directory;
	return Kind::other;
}

bool
samefile(std::FILE* f, const char* path)
{
	BY_HANDLE_FILE_INFORMATION open, named;
	if (!identity(handleof(f), &open))
		return false;
	// Opened for no access at all, which needs no rights to the file and
	// lets a folder open too (FILE_FLAG_BACKUP_SEMANTICS).
	HANDLE h = CreateFileA(path, 0,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
	    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	bool same = identity(h, &named) &&
	    open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
	    open.nFileIndexHigh == named.nFileIndexHigh &&
	    open.nFileIndexLow == named.nFileIndexLow;
	if (h != INVALID_HANDLE_VALUE)
		CloseHandle(h);
	return same;
}
