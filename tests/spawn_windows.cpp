// Running the program on Windows: CreateProcess, with its output in files.

#include "run.h"

#include <stdexcept>
#include <windows.h>

namespace {

// One argument quoted so that the C runtime's start-up gives it back as it
// is: backslashes are literal except before a quote.
std::string
quote(const std::string& arg)
{
	std::string q = "\"";
	size_t slashes = 0;
	for (char c : arg) {
		if (c == '\\') {
			slashes++;
			continue;
		}
		q.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
		slashes = 0;
		q += c;
	}
	q.append(2 * slashes, '\\');
	return q + '"';
}

// Text in UTF-16, for names in any script. Bytes that are not UTF-8 (a
// new name of byte 0xE9, say) are taken in the code page, as a console
// of that code page would pass them.
std::wstring
wide(const std::string& text)
{
	UINT page = CP_UTF8;
	int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(),
	    static_cast<int>(text.size()), nullptr, 0);
	if (n == 0 && !text.empty()) {
		page = CP_ACP;
		n = MultiByteToWideChar(page, 0, text.data(),
		    static_cast<int>(text.size()), nullptr, 0);
	}
	std::wstring w(static_cast<size_t>(n), L'\0');
	MultiByteToWideChar(
	    page, 0, text.data(), static_cast<int>(text.size()), w.data(), n);
	return w;
}

// A handle that the program inherits as one of its standard streams.
HANDLE
inheritable(const std::string& path, DWORD access, DWORD disposition)
{
	SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
	return CreateFileW(wide(path).c_str(), access,
	    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
	    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The console's C runtime writes each newline as CR LF; the program's
// own text holds no CR.
std::string
lines(std::string text)
{
	for (size_t at; (at = text.find("\r\n")) != std::string::npos;)
		text.erase(at, 1);
	return text;
}

} // namespace

Result
zirada(const std::vector<std::string>& args, const Options& options)
{
	if (options.sizelimit >= 0 || options.stacklimit >= 0 ||
	    options.fdlimit >= 0 || !options.input.empty())
		throw std::runtime_error("no limits or piped input here");
	std::wstring command = wide(quote(ZIRADA));
	for (const std::string& arg : args)
		command += L' ' + wide(quote(arg));

	Tempdir capture;
	std::string outpath = options.output.empty() ? capture.path("out")
	                                             : options.output,
	            errpath = capture.path("err");
	HANDLE out = inheritable(outpath, GENERIC_WRITE, CREATE_ALWAYS);
	HANDLE err = inheritable(errpath, GENERIC_WRITE, CREATE_ALWAYS);
	HANDLE in = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
	if (out == INVALID_HANDLE_VALUE || err == INVALID_HANDLE_VALUE ||
	    in == INVALID_HANDLE_VALUE)
		throw std::runtime_error("cannot set up the run");

	STARTUPINFOW start{};
	start.cb = sizeof start;
	start.dwFlags = STARTF_USESTDHANDLES;
	start.hStdInput = in;
	start.hStdOutput = out;
	start.hStdError = err;
	PROCESS_INFORMATION process;
	std::wstring cwd = wide(options.cwd);
	BOOL started =
	    CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
	        nullptr, cwd.empty() ? nullptr : cwd.c_str(), &start, &process);
	CloseHandle(in);
	CloseHandle(out);
	CloseHandle(err);
	if (!started)
		throw std::runtime_error("cannot start " ZIRADA);

	DWORD status;
	WaitForSingleObject(process.hProcess, INFINITE);
	GetExitCodeProcess(process.hProcess, &status);
	CloseHandle(process.hProcess);
	CloseHandle(process.hThread);
	return {static_cast<int>(status), lines(readfile(outpath)),
	    lines(readfile(errpath))};
}
