/*
 * Makes and removes temporary folders and moves whole files between disk and strings, byte for
 * byte, throwing when a file cannot be opened or written. Names pass through u8path, so UTF-8 ones
 * also work on Windows.
 */
#include "run.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#ifndef _WIN32
#include <sys/wait.h>
#endif

Tempdir::Tempdir()
{
	std::random_device seed;
	std::mt19937_64 random(seed());
	for (int tries = 0; tries < 100; tries++) {
		dir = std::filesystem::temp_directory_path() /
		    ("zirada." + std::to_string(random()));
		// False means a folder of this name already exists, so another name is drawn; other
		// failures throw at once.
		if (std::filesystem::create_directory(dir))
			return;
	}
	throw std::runtime_error("cannot make a temporary folder");
}

Tempdir::~Tempdir()
{
	// With an error_code, a failed removal does not throw, which in a destructor would end the
	// test run.
	std::error_code ignored;
	std::filesystem::remove_all(dir, ignored);
}

std::string
Tempdir::path(const std::string& name) const
{
	return (dir / std::filesystem::u8path(name)).u8string();
}

std::string
samplesdir()
{
	const char* dir = std::getenv("ZIRADA_SAMPLES");
	return dir == nullptr ? "" : dir;
}

std::string
readfile(const std::string& path)
{
	std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
	if (!in)
		throw std::runtime_error("cannot read " + path);
	return {std::istreambuf_iterator<char>(in), {}};
}

void
writefile(const std::string& path, const std::string& bytes)
{
	std::ofstream out(
	    std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
	out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	// Flushed here because the stream's destructor would drop a late write error silently.
	if (!out.flush())
		throw std::runtime_error("cannot write " + path);
}

#ifndef _WIN32
int
shell(const std::string& command)
{
	int status = std::system(command.c_str());
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif
