// Running the program on POSIX systems: fork and exec, with its output in
// files so that a large one cannot block it.

#include "emulator.h"
#include "run.h"

#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs in the forked child: system calls only, nothing that allocates.
void
limit(int resource, long long value)
{
	rlimit lim{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
	if (value >= 0 && setrlimit(resource, &lim) != 0)
		_exit(125);
}

// The standard stream fd as the descriptor given, or closed for -1.
void
give(int from, int fd)
{
	if (from < 0)
		close(fd);
	else
		dup2(from, fd);
}

[[noreturn]] void
child(const std::vector<char*>& argv, int in, int out, int err,
    const Options& options)
{
	// Every signal as a shell leaves it for a program it starts: an
	// ignored one (this process ignores SIGPIPE) stays ignored across
	// exec, and so does a blocked one.
	struct sigaction initial = {};
	initial.sa_handler = SIG_DFL;
	for (int s = 1; s < NSIG; s++)
		sigaction(s, &initial, nullptr);
	sigset_t none;
	sigemptyset(&none);
	sigprocmask(SIG_SETMASK, &none, nullptr);
	limit(RLIMIT_FSIZE, options.sizelimit);
	limit(RLIMIT_STACK, options.stacklimit);
	if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0)
		_exit(126);
	give(options.noinput ? -1 : in, 0);
	give(out, 1);
	give(err, 2);
	// Only the three standard streams, so that a descriptor limit
	// leaves the program just what it says.
	close_range(3, ~0U, 0);
	limit(RLIMIT_NOFILE, options.fdlimit);
	execv(argv[0], argv.data());
	_exit(127);
}

// Standard output opened as redirect says (see Options); -1 for none.
int
outputfor(const std::string& redirect, const std::string& path)
{
	if (redirect == "&-")
		return -1;
	if (redirect == "|") {
		int ends[2];
		if (pipe(ends) != 0)
			return -1;
		close(ends[0]);
		return ends[1];
	}
	int flags = redirect == ">>" ? O_WRONLY | O_APPEND
	    : redirect == "<>"       ? O_RDWR
	                             : O_WRONLY | O_TRUNC;
	return open(path.c_str(), flags | O_CREAT, 0600);
}

} // namespace

Result
zirada(const std::vector<std::string>& args, const Options& options)
{
	std::vector<std::string> words(
	    std::begin(emulator), std::end(emulator) - 1);
	words.push_back(ZIRADA);
	words.insert(words.end(), args.begin(), args.end());
	std::vector<char*> argv;
	for (std::string& w : words)
		argv.push_back(w.data());
	argv.push_back(nullptr);

	Tempdir capture;
	std::string outpath = options.output.empty() ? capture.path("out")
	                                             : options.output,
	            errpath = capture.path("err");
	int out = outputfor(options.redirect, outpath);
	int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	int pipefd[2];
	if ((out < 0 && options.redirect != "&-") || err < 0 ||
	    pipe(pipefd) != 0 || fcntl(pipefd[1], F_SETFD, FD_CLOEXEC) != 0)
		throw std::runtime_error("cannot set up the run");

	pid_t pid = fork();
	if (pid < 0)
		throw std::runtime_error("cannot fork");
	if (pid == 0)
		child(argv, pipefd[0], out, err, options);
	close(pipefd[0]);
	if (out >= 0)
		close(out);
	close(err);
	// The program may never read its input; a broken pipe is no fault.
	std::signal(SIGPIPE, SIG_IGN);
	const char* p = options.input.data();
	for (size_t left = options.input.size(); left > 0;) {
		ssize_t n = write(pipefd[1], p, left);
		if (n <= 0)
			break;
		p += n;
		left -= static_cast<size_t>(n);
	}
	close(pipefd[1]);

	int wstatus;
	if (waitpid(pid, &wstatus, 0) != pid)
		throw std::runtime_error("cannot wait for the program");
	int status =
	    WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
	bool file = options.redirect != "|" && options.redirect != "&-";
	return {status, file ? readfile(outpath) : "", readfile(errpath)};
}
