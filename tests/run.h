// Running the built program as a user would, and temporary folders to run it
// in. Every path here is a std::string in UTF-8 (on POSIX, just bytes).
#ifndef ZIRADA_TESTS_RUN_H
#define ZIRADA_TESTS_RUN_H

#include <filesystem>
#include <string>
#include <vector>

struct Result {
	int status;      // exit status, or 128 plus the signal that ended it
	std::string out; // standard output
	std::string err; // standard error
};

struct Options {
	std::string input;         // fed to standard input through a pipe
	long long sizelimit = -1;  // RLIMIT_FSIZE in bytes
	long long stacklimit = -1; // RLIMIT_STACK in bytes
	int fdlimit = -1;          // RLIMIT_NOFILE: descriptors 0 to this - 1
	std::string cwd;           // the folder to run in, if not this one
	// The file standard output goes to, read back as the output; by
	// default one of the run's own.
	std::string output;
	// How standard output is given, as a shell's redirection gives it:
	// ">" empties output first, ">>" appends to it, "<>" writes over it
	// from its start; "|" is a pipe whose reader has gone and "&-" leaves
	// it closed, and the output read back is then "". (POSIX only.)
	std::string redirect = ">";
	bool noinput = false; // standard input closed, as <&- leaves it
};

// Runs zirada with args (not counting the program's own name).
Result zirada(
    const std::vector<std::string>& args, const Options& options = {});

// A fresh folder, removed with everything in it when this goes away.
class Tempdir {
public:
	Tempdir();
	~Tempdir();
	Tempdir(const Tempdir&) = delete;
	Tempdir& operator=(const Tempdir&) = delete;

	std::string path(const std::string& name) const;

private:
	std::filesystem::path dir;
};

// The folder of calculator files that ZIRADA_SAMPLES names; "" where it is
// unset or empty, as a shell's ZIRADA_SAMPLES= leaves it.
std::string samplesdir();

std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& bytes);

#ifndef _WIN32
// The exit status of command, run by the shell; -1 if a signal ended it.
int shell(const std::string& command);
#endif

#endif
