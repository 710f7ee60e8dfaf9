// The program as users meet it: run on real files in a temporary folder,
// judged by its standard output, its exit status and the bytes it wrote.

#include "emulator.h"
#include "model.h"
#include "run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
// Cases that cannot exist on Windows are skipped, so that they show.
#define POSIX_ONLY(what) GTEST_SKIP() << what << ": not on Windows"
const char* const devnull = "NUL";
#else
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#define POSIX_ONLY(what)
const char* const devnull = "/dev/null";
#endif

namespace fs = std::filesystem;

namespace {

const std::string& help = helptext;

// Disp "HELLO WORLD" in TI-BASIC tokens.
const std::string hello = "\xde\x2aHELLO\x29WORLD\x2a";

// A source with arbitrary bytes around the summed region: header bytes
// 'H', entry bytes entry, the old name, rest, and a stale checksum.
std::string
source(const std::string& entry, const std::string& rest)
{
	return std::string(55, 'H') + entry + "OLDNAME!" + rest + "\xaa\xbb";
}

std::string
lastline(const std::string& out)
{
	size_t end = out.rfind('\n', out.size() - 2);
	return out.substr(end + 1);
}

class Cli : public testing::Test {
protected:
	Tempdir dir;
	std::string src = dir.path("PROG.8xp");
	std::string dst = dir.path("NEW.8xp");
	std::string program = programfile("PROG", hello);

	void SetUp() override { writefile(src, program); }

	// Every name in the folder, with its contents if it is a file.
	std::map<std::string, std::string> snapshot() const
	{
		std::map<std::string, std::string> files;
		for (const auto& entry : fs::directory_iterator(dir.path("")))
			files[entry.path().string()] = entry.is_regular_file()
			    ? readfile(entry.path().string())
			    : "(not a file)";
		return files;
	}

#ifndef _WIN32
	// A FIFO as the destination of a 1 MiB source: the run waits for
	// the copy to be read. Its path, or "" when it cannot be made.
	std::string fifowithsource()
	{
		program = programfile("PROG", std::string(1 << 20, 'A'));
		writefile(src, program);
		std::string fifo = dir.path("fifo");
		return mkfifo(fifo.c_str(), 0600) == 0 ? fifo : "";
	}
#endif

	// A run that must print message and change no file.
	void refused(const std::vector<std::string>& args,
	    const std::string& message, int status, const Options& options = {})
	{
		auto before = snapshot();
		Result run = zirada(args, options);
		EXPECT_EQ(run.out, message);
		EXPECT_EQ(run.err, "");
		EXPECT_EQ(run.status, status);
		EXPECT_EQ(snapshot(), before);
	}

	// A run that must succeed and write the rename of the source.
	Result renames(const std::vector<std::string>& args,
	    const std::string& newname, const std::string& target,
	    const Options& options = {})
	{
		Renamed want = renamed(readfile(src), newname);
		Result run = zirada(args, options);
		EXPECT_EQ(run.out, want.out);
		EXPECT_EQ(run.err, "");
		EXPECT_EQ(run.status, 0);
		std::string wrote = readfile(target);
		// A large file is not worth printing whole.
		if (want.bytes.size() < 4096)
			EXPECT_EQ(wrote, want.bytes);
		else
			EXPECT_TRUE(wrote == want.bytes)
			    << "the destination differs from the rename: "
			    << wrote.size() << " bytes of "
			    << want.bytes.size();
		return run;
	}
};

TEST_F(Cli, RenamesAProgram)
{
	renames({src, dst, "WORLD"}, "WORLD", dst);
	EXPECT_EQ(readfile(src), program);
}

// Worked out by hand, so that a fault shared by the model and the program
// still shows: bytes 0 to 69 hold their own offsets.
TEST_F(Cli, RenamesA70ByteFile)
{
	std::string bytes;
	for (int i = 0; i < 70; i++)
		bytes += static_cast<char>(i);
	writefile(src, bytes);

	Result run = zirada({src, dst, "AB"});
	EXPECT_EQ(run.out,
	    "filesize: 70\n"
	    "Checksum: 0 0 0\n"
	    "Checksum: 0x1d 0x1 285\n"
	    "Checksum: 0xa0 0x1 416\n"
	    "Checksum: 0xa0 0x1 416\n");
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(readfile(dst),
	    bytes.substr(0, 60) + std::string("AB\0\0\0\0\0\0\xa0\x01", 10));
}

// The name field and the checksum, with the last line printed for each.
TEST_F(Cli, NameFieldAndChecksum)
{
	const std::string zeros(5, '\0');
	const struct {
		const char* what;
		std::string source;
		std::string newname;
		std::string checksum;
	} cases[] = {
	    {"empty name, sum 0", source(zeros, ""), "", "Checksum: 0 0 0\n"},
	    {"three letters, case kept", source(zeros, ""), "AbC",
	        "Checksum: 0xe6 0 230\n"},
	    {"eight bytes", source(zeros, ""), "ABCDEFGH",
	        "Checksum: 0x24 0x2 548\n"},
	    {"longer name cut", source(zeros, ""), "ABCDEFGHIJ",
	        "Checksum: 0x24 0x2 548\n"},
	    {"byte 0xE9", source(zeros, ""), "\xe9", "Checksum: 0xe9 0 233\n"},
	    {"sum 0x1234", source(zeros, std::string(18, '\xff') + "\x46"), "",
	        "Checksum: 0x34 0x12 4660\n"},
	    {"sum 0x0100", source(zeros, "\xff\x01"), "",
	        "Checksum: 0 0x1 256\n"},
	    {"sum wraps past 65535",
	        source("\x01\x02\x03\x04\x05", std::string(300, '\xff')), "Z",
	        "Checksum: 0x3d 0x2b 11069\n"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		writefile(src, c.source);
		Result run = renames({src, dst, c.newname}, c.newname, dst);
		EXPECT_EQ(lastline(run.out), c.checksum);
	}
}

TEST_F(Cli, IgnoresExtraArguments)
{
	renames({src, dst, "WORLD", "more", "arguments"}, "WORLD", dst);
}

TEST_F(Cli, ReplacesAnExistingDestination)
{
	writefile(dst, std::string(5000, 'x'));
	renames({src, dst, "WORLD"}, "WORLD", dst);
}

// Both files are raw byte streams: no line ends are translated, and 0x1A
// does not end the file.
TEST_F(Cli, CopiesEveryByteValue)
{
	std::string bytes;
	for (int i = 0; i < 256 * 4; i++)
		bytes +=
		    static_cast<char>(i % 3 == 0 ? "\r\n\x1a\0"[i % 4] : i);
	writefile(src, std::string("\x1a\r\n\0", 4) + bytes);
	renames({src, dst, "RAW"}, "RAW", dst);
}

TEST_F(Cli, FewerThanThreeArguments)
{
	refused({}, help, 1);
	refused({src}, help, 1);
	refused({src, dst}, help, 1);
}

TEST_F(Cli, DestinationSpelledLikeSource)
{
	writefile(dir.path("A.BIN"), program);
	writefile(dir.path("a.bin"), "other");
	refused({dir.path("A.BIN"), dir.path("a.bin"), "X"}, help, 1);
	refused({src, dir.path("prog.8XP"), "X"}, help, 1);
}

// Only ASCII letters are folded: not the punctuation that differs from a
// letter's case by the same bit, and not bytes from 128 up (é and É in
// Latin-1; Windows folds those in its file names itself).
TEST_F(Cli, OtherBytesAreNotFolded)
{
	std::vector<std::pair<std::string, std::string>> pairs = {
	    {"[.8xp", "{.8xp"}, {"@.8xp", "`.8xp"}};
#ifndef _WIN32
	pairs.emplace_back("\xe9.8xp", "\xc9.8xp");
#endif
	for (const auto& [from, to] : pairs) {
		SCOPED_TRACE(to);
		src = dir.path(from);
		writefile(src, program);
		renames({src, dir.path(to), "X"}, "X", dir.path(to));
	}
}

// Every other spelling of the source's path is refused before the
// destination is opened, which would empty it.
TEST_F(Cli, DestinationIsTheSourceFile)
{
	fs::create_directory(dir.path("sub"));
	fs::create_hard_link(src, dir.path("hard.8xp"));
	std::string folder =
	    fs::path(dir.path("")).parent_path().filename().string();
	Options here;
	here.cwd = dir.path("");

	std::vector<std::string> spellings = {"./PROG.8xp", ".//PROG.8xp",
	    "sub/../PROG.8xp", "../" + folder + "/PROG.8xp", src,
	    dir.path("") + "/PROG.8xp", "hard.8xp"};
#ifdef _WIN32
	spellings.insert(spellings.end(), {".\\PROG.8xp", "sub\\..\\PROG.8xp"});
#endif
	for (const std::string& spelling : spellings) {
		SCOPED_TRACE(spelling);
		refused({"PROG.8xp", spelling, "X"}, help, 1, here);
	}
}

// Links on either side, and a chain of them.
TEST_F(Cli, DestinationIsALinkToTheSource)
{
	POSIX_ONLY("symbolic links");
	fs::create_symlink("PROG.8xp", dir.path("link.8xp"));
	fs::create_symlink("link.8xp", dir.path("chain.8xp"));
	Options here;
	here.cwd = dir.path("");

	for (const char* spelling : {"link.8xp", "chain.8xp"}) {
		SCOPED_TRACE(spelling);
		refused({"PROG.8xp", spelling, "X"}, help, 1, here);
	}
	SCOPED_TRACE("source through a link");
	refused({"chain.8xp", "PROG.8xp", "X"}, help, 1, here);
}

TEST_F(Cli, DanglingLinkIsNotTheSource)
{
	POSIX_ONLY("symbolic links");
	fs::create_symlink("target.8xp", dir.path("dangling.8xp"));
	renames(
	    {src, dir.path("dangling.8xp"), "X"}, "X", dir.path("target.8xp"));
}

// Names in scripts that no one code page holds, as source, as destination
// and as folders. Two names of the same length in characters that the
// code page lacks must not look alike either.
TEST_F(Cli, NamesInAnyScript)
{
	for (const char* folder : {"папка", "文件夹", "📁"})
		fs::create_directory(fs::u8path(dir.path(folder)));
	const struct {
		const char* from;
		const char* to;
	} cases[] = {
	    {"Программа.8xp", "NEW.8xp"},
	    {"PROG.8xp", "程序.8xp"},
	    {"程序.8xp", "文件.8xp"},
	    {"🎮.8xp", "📁/🎮.8xp"},
	    {"папка/PROG.8xp", "文件夹/新.8xp"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.from + std::string(" to ") + c.to);
		src = dir.path(c.from);
		writefile(src, program);
		renames({src, dir.path(c.to), "X"}, "X", dir.path(c.to));
		EXPECT_EQ(readfile(src), program);
	}
}

// The same file under another spelling, and through a hard link, with
// names of such characters.
TEST_F(Cli, NameInAnyScriptIsTheSourceFile)
{
	writefile(dir.path("程序.8xp"), program);
	fs::create_hard_link(fs::u8path(dir.path("程序.8xp")),
	    fs::u8path(dir.path("Связь.8xp")));
	Options here;
	here.cwd = dir.path("");

	std::vector<std::string> spellings = {"./程序.8xp", "Связь.8xp"};
#ifdef _WIN32
	spellings.push_back(".\\程序.8xp");
#endif
	for (const std::string& spelling : spellings) {
		SCOPED_TRACE(spelling);
		refused({"程序.8xp", spelling, "X"}, help, 1, here);
	}
}

TEST_F(Cli, SourceCannotBeOpened)
{
	refused({dir.path("missing.8xp"), dst, "X"},
	    "Error opening input file\n\n", 2);
	fs::create_directory(dir.path("folder"));
	refused(
	    {dir.path("folder"), dst, "X"}, "Error opening input file\n\n", 2);
}

TEST_F(Cli, DestinationCannotBeOpened)
{
	fs::create_directory(dir.path("folder"));
	refused({src, dir.path("missing/NEW.8xp"), "X"},
	    "Error opening output file\n\n", 2);
	refused(
	    {src, dir.path("folder"), "X"}, "Error opening output file\n\n", 2);
}

// Under 70 bytes there is no name field and checksum to rewrite.
TEST_F(Cli, SourceTooShort)
{
	for (size_t size : {0, 1, 60, 69}) {
		SCOPED_TRACE(size);
		writefile(src, program.substr(0, size));
		refused(
		    {src, dst, "X"}, "Error: input file is too short\n\n", 2);
		writefile(dst, "keep me");
		refused(
		    {src, dst, "X"}, "Error: input file is too short\n\n", 2);
		fs::remove(dst);
	}
}

// A kernel file reports a size of 4096 bytes and holds a few: the source
// ends before its measured size.
TEST_F(Cli, SourceEndsEarly)
{
	POSIX_ONLY("/sys");
	const std::string short4096 = "/sys/devices/system/cpu/online";
	if (!fs::exists(short4096) || fs::file_size(short4096) != 4096)
		GTEST_SKIP() << short4096 << " is not a 4096-byte kernel file";

	writefile(dst, "replaced");
	Result run = zirada({short4096, dst, "X"});
	EXPECT_EQ(run.out, "filesize: 4096\nError reading input file\n\n");
	EXPECT_EQ(run.status, 2);
	EXPECT_FALSE(fs::exists(fs::symlink_status(dst)))
	    << "a truncated copy was left";
}

TEST_F(Cli, SourceCannotBeMeasured)
{
	POSIX_ONLY("a pipe as the source");
	Options piped;
	piped.input = program;
	refused(
	    {"/dev/stdin", dst, "X"}, "Error reading input file\n\n", 2, piped);
#ifndef _WIN32
	// A FIFO that no one writes to is refused at once too. A run that
	// waits for a writer, found reading it every few seconds, is let go.
	std::string fifo = dir.path("fifo");
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
	std::mutex m;
	std::condition_variable ended;
	bool done = false, waited = false;
	std::thread writer([&] {
		std::unique_lock<std::mutex> lock(m);
		while (!ended.wait_for(
		    lock, std::chrono::seconds(5), [&] { return done; })) {
			int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
			if (fd >= 0) {
				waited = true;
				close(fd);
			}
		}
	});
	refused({fifo, dst, "X"}, "Error reading input file\n\n", 2);
	{
		std::lock_guard<std::mutex> lock(m);
		done = true;
	}
	ended.notify_one();
	writer.join();
	EXPECT_FALSE(waited) << "the run waited for a writer to the FIFO";
#endif
}

// The lines up to the failure, the message, and no half-written file;
// whatever was left to read when the write failed (more than one block
// of the copy, in the second case).
const size_t programsizes[] = {60000, 1 << 20};

TEST_F(Cli, DestinationDeviceIsFull)
{
	POSIX_ONLY("mknod");
#ifndef _WIN32
	std::string full = dir.path("full");
	if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
		GTEST_SKIP() << "mknod: " << std::strerror(errno);

	for (size_t size : programsizes) {
		SCOPED_TRACE(size);
		program = programfile("PROG", std::string(size, 'A'));
		writefile(src, program);
		Result run = zirada({src, full, "X"});
		EXPECT_EQ(run.out,
		    renamed(program, "X").pass +
		        "Error writing output file\n\n");
		EXPECT_EQ(run.status, 2);
		struct stat st;
		ASSERT_EQ(stat(full.c_str(), &st), 0)
		    << "the device was removed";
		EXPECT_TRUE(S_ISCHR(st.st_mode));
	}
#endif
}

// Past the limit the write fails, as a shell's ulimit -f sets it, rather
// than the signal ending the program with the partial file left.
TEST_F(Cli, DestinationHitsTheFileSizeLimit)
{
	POSIX_ONLY("file-size limits");
	const struct {
		long long limit;
		size_t size;
	} cases[] = {
	    {1024, 2048}, {10000, programsizes[0]}, {10000, programsizes[1]}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.size);
		program = programfile("PROG", std::string(c.size, 'A'));
		writefile(src, program);
		Options limited;
		limited.sizelimit = c.limit;
		Result run = zirada({src, dst, "X"}, limited);
		EXPECT_EQ(run.out,
		    renamed(program, "X").pass +
		        "Error writing output file\n\n");
		EXPECT_EQ(run.status, 2);
		EXPECT_FALSE(fs::exists(fs::symlink_status(dst)))
		    << "a truncated copy was left";
		EXPECT_EQ(readfile(src), program);
	}
}

// A destination pipe whose reader quits part way: the write fails, as
// for any other destination.
TEST_F(Cli, DestinationReaderQuits)
{
	POSIX_ONLY("FIFOs");
#ifndef _WIN32
	std::string fifo = fifowithsource();
	ASSERT_FALSE(fifo.empty()) << std::strerror(errno);
	std::thread reader([&] {
		int fd = open(fifo.c_str(), O_RDONLY);
		char buf[4096];
		if (fd >= 0 && read(fd, buf, sizeof buf) >= 0)
			close(fd);
	});
	Result run = zirada({src, fifo, "X"});
	reader.join();
	EXPECT_EQ(run.out,
	    renamed(program, "X").pass + "Error writing output file\n\n");
	EXPECT_EQ(run.status, 2);
#endif
}

// Lines that no one reads are lost, and change nothing: the status tells
// about the destination.
TEST_F(Cli, StandardOutputHasNoReader)
{
	POSIX_ONLY("pipes");
	Options broken;
	broken.redirect = "|";
	Result run = zirada({src, dst, "X"}, broken);
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(readfile(dst), renamed(program, "X").bytes);
	run = zirada(
	    {dir.path("missing.8xp"), dir.path("NEW2.8xp"), "X"}, broken);
	EXPECT_EQ(run.status, 2);
}

// With standard streams closed, the files opened must not take their
// descriptors: the run goes as with them open to nowhere.
TEST_F(Cli, StandardStreamsClosed)
{
	POSIX_ONLY("closed descriptors");
	Options closed;
	closed.redirect = "&-";
	closed.noinput = true;
	Result run = zirada({src, dst, "X"}, closed);
	EXPECT_EQ(run.status, 0);
	EXPECT_EQ(readfile(dst), renamed(program, "X").bytes);
	EXPECT_EQ(readfile(src), program);
	fs::remove(dst);
	writefile(src, program.substr(0, 60));
	refused({src, dst, "X"}, "", 2, closed);
}

// Whatever standard output writes into the source or a destination that
// is refused would change it: such a run prints nothing and writes
// nothing, with status 2.
TEST_F(Cli, StandardOutputIsOneOfTheFiles)
{
	POSIX_ONLY("redirections");
	writefile(dst, "keep me");
	const struct {
		const char* what;
		std::vector<std::string> args;
		std::string output;
		const char* redirect;
	} cases[] = {
	    {">> source", {src, dir.path("NEW2.8xp"), "X"}, src, ">>"},
	    {"<> source", {src, dir.path("NEW2.8xp"), "X"}, src, "<>"},
	    {">> source, spelled like it", {src, dir.path("prog.8XP"), "X"},
	        src, ">>"},
	    {">> destination, spelled like the source",
	        {src, dir.path("prog.8XP"), "X"}, dir.path("prog.8XP"), ">>"},
	    {">> destination", {src, dst, "X"}, dst, ">>"},
	    {"<> destination", {src, dst, "X"}, dst, "<>"},
	    {">> destination, source missing",
	        {dir.path("missing.8xp"), dst, "X"}, dst, ">>"},
	    {">> destination through a link", {src, dir.path("link.8xp"), "X"},
	        dst, ">>"},
	};
	fs::create_symlink("NEW.8xp", dir.path("link.8xp"));
	writefile(dir.path("prog.8XP"), "keep me too");
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		Options redirected;
		redirected.output = c.output;
		redirected.redirect = c.redirect;
		auto before = snapshot();
		Result run = zirada(c.args, redirected);
		EXPECT_EQ(run.status, 2);
		EXPECT_EQ(snapshot(), before);
	}
	SCOPED_TRACE(">> destination, source too short");
	writefile(src, program.substr(0, 60));
	Options appended;
	appended.output = dst;
	appended.redirect = ">>";
	auto before = snapshot();
	EXPECT_EQ(zirada({src, dst, "X"}, appended).status, 2);
	EXPECT_EQ(snapshot(), before);
}

// The address sanitizer opens files of its own as the program starts
// (g++ tells of it one way, clang another).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool addresssanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool addresssanitized = true;
#else
constexpr bool addresssanitized = false;
#endif
#else
constexpr bool addresssanitized = false;
#endif

// Why the descriptor limits of a run cannot be tried here, or null:
// valgrind, following the test into the program, and qemu need
// descriptors of their own.
const char*
nodescriptorlimits()
{
	const char* preload = std::getenv("LD_PRELOAD");
	if (preload != nullptr && std::strstr(preload, "vgpreload") != nullptr)
		return "under valgrind, which needs descriptors itself";
	if (emulated)
		return "under an emulator, which needs descriptors itself";
	return nullptr;
}

// A failed run removes what it wrote without a descriptor to spare: the
// limit leaves just the three standard streams and the two files.
TEST_F(Cli, FailsWithNoDescriptorToSpare)
{
	POSIX_ONLY("descriptor limits");
	if (nodescriptorlimits() != nullptr)
		GTEST_SKIP() << nodescriptorlimits();
	program = programfile("PROG", std::string(3 << 20, 'A'));
	writefile(src, program);
	Options limited;
	limited.fdlimit = 5;
	limited.sizelimit = 1 << 20;

	Result run = zirada({src, dst, "X"}, limited);
	EXPECT_EQ(run.out,
	    renamed(program, "X").pass + "Error writing output file\n\n");
	EXPECT_EQ(run.status, 2);
	EXPECT_FALSE(fs::exists(fs::symlink_status(dst)))
	    << "a partial copy was left";
}

// With standard input closed, each file opened takes its descriptor
// and is moved above the standard streams'. With none left there for the
// source, it cannot be opened; standard output appending to it gets
// nothing.
TEST_F(Cli, NoDescriptorLeftForTheSource)
{
	POSIX_ONLY("descriptor limits");
	if (nodescriptorlimits() != nullptr)
		GTEST_SKIP() << nodescriptorlimits();
	if (addresssanitized)
		GTEST_SKIP() << "under the address sanitizer, which needs a "
		                "descriptor of its own";
	Options closed;
	closed.noinput = true;
	closed.fdlimit = 3;
	closed.output = src;
	closed.redirect = ">>";
	auto before = snapshot();
	EXPECT_EQ(zirada({src, dst, "X"}, closed).status, 2);
	EXPECT_EQ(snapshot(), before);
}

// With none left for the destination made, it is not left behind.
TEST_F(Cli, NoDescriptorLeftForTheDestination)
{
	POSIX_ONLY("descriptor limits");
	if (nodescriptorlimits() != nullptr)
		GTEST_SKIP() << nodescriptorlimits();
	Options closed;
	closed.noinput = true;
	closed.fdlimit = 4;
	refused({src, dst, "X"}, "Error opening output file\n\n", 2, closed);
}

// The copy's buffer is not on the stack: a stack smaller than it is
// enough, and an existing destination is replaced.
TEST_F(Cli, RunsOnASmallStack)
{
	POSIX_ONLY("stack limits");
	program = programfile("PROG", std::string(600000, 'A'));
	writefile(src, program);
	writefile(dst, "replaced");
	Options limited;
	limited.stacklimit = 128 * 1024;

	renames({src, dst, "X"}, "X", dst, limited);
}

// A failed run through a link that led nowhere leaves no file at its
// target, which the run made; the link itself is the user's.
TEST_F(Cli, FailedRunThroughADanglingLink)
{
	POSIX_ONLY("symbolic links");
	program = programfile("PROG", std::string(60000, 'A'));
	writefile(src, program);
	fs::create_symlink("target.8xp", dir.path("dangling.8xp"));
	Options limited;
	limited.sizelimit = 10000;

	Result run = zirada({src, dir.path("dangling.8xp"), "X"}, limited);
	EXPECT_EQ(run.status, 2);
	EXPECT_FALSE(fs::exists(dir.path("target.8xp")))
	    << "the run left the file it made";
	EXPECT_TRUE(fs::is_symlink(dir.path("dangling.8xp")));
}

// The lines would be written over the copy: refused before either is
// written, with nothing printed (it would land in the destination).
TEST_F(Cli, DestinationIsStandardOutput)
{
	writefile(dst, "replaced");
	std::vector<std::pair<std::string, std::string>> cases = {
	    {dst, dst}}; // zirada s.8xp NEW.8xp X > NEW.8xp
#ifndef _WIN32
	cases.emplace_back("/dev/stdout", dir.path("out.bin"));
#endif
	for (const auto& [destination, output] : cases) {
		SCOPED_TRACE(destination);
		Options redirected;
		redirected.output = output;
		Result run = zirada({src, destination, "X"}, redirected);
		EXPECT_EQ(run.out, "");
		EXPECT_EQ(run.status, 2);
		EXPECT_EQ(readfile(src), program);
	}
}

#ifndef _WIN32
// A loop device over a file in the test's folder, detached when it goes
// away.
struct Loopdevice {
	std::string path;
	int fd = -1;
	Loopdevice(const std::string& backing)
	{
		int control = open("/dev/loop-control", O_RDWR);
		int n = control < 0 ? -1 : ioctl(control, LOOP_CTL_GET_FREE);
		if (control >= 0)
			close(control);
		int file = open(backing.c_str(), O_RDWR);
		if (n >= 0 && file >= 0) {
			std::string name = "/dev/loop" + std::to_string(n);
			fd = open(name.c_str(), O_RDWR);
			if (fd >= 0 && ioctl(fd, LOOP_SET_FD, file) == 0)
				path = name;
		}
		if (file >= 0)
			close(file);
	}
	~Loopdevice()
	{
		if (!path.empty())
			ioctl(fd, LOOP_CLR_FD, 0);
		if (fd >= 0)
			close(fd);
	}
};
#endif

// A device as both is refused like a file: its identity decides.
TEST_F(Cli, DeviceIsDestinationAndStandardOutput)
{
	POSIX_ONLY("loop devices");
#ifndef _WIN32
	std::string disk(1 << 16, 'D');
	writefile(dir.path("disk"), disk);
	Loopdevice loop(dir.path("disk"));
	if (loop.path.empty())
		GTEST_SKIP() << "cannot set up a loop device here (it needs "
		                "root): "
		             << std::strerror(errno);
	Options redirected;
	redirected.output = loop.path;
	redirected.redirect = "<>";
	Result run = zirada({src, loop.path, "X"}, redirected);
	EXPECT_EQ(run.status, 2);
	EXPECT_EQ(run.out, disk);
#endif
}

// A new destination gets the source's permission bits less the umask, as
// cp gives them, and no set-user-ID, set-group-ID or sticky bit; an
// existing one keeps its own.
TEST_F(Cli, NewDestinationTakesTheSourcesPermissions)
{
	POSIX_ONLY("permission bits");
#ifndef _WIN32
	mode_t mask = umask(0);
	umask(mask);
	for (mode_t mode : {0600, 0640, 0755, 0444, 04755, 02750, 01777}) {
		SCOPED_TRACE(mode);
		ASSERT_EQ(chmod(src.c_str(), mode), 0);
		fs::remove(dst);
		renames({src, dst, "X"}, "X", dst);
		struct stat st;
		ASSERT_EQ(stat(dst.c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, mode & 0777 & ~mask);
	}
	SCOPED_TRACE("an existing destination");
	ASSERT_EQ(chmod(src.c_str(), 0600), 0);
	ASSERT_EQ(chmod(dst.c_str(), 0604), 0);
	renames({src, dst, "X"}, "X", dst);
	struct stat st;
	ASSERT_EQ(stat(dst.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 07777, 0604u);
#endif
}

// A source that grows while it is read is not the file that was
// measured. The destination is a FIFO, so that the run is surely half
// way when the source grows: it waits for the copy to be read.
TEST_F(Cli, SourceGrowsDuringTheRun)
{
	POSIX_ONLY("FIFOs");
#ifndef _WIN32
	std::string fifo = fifowithsource();
	ASSERT_FALSE(fifo.empty()) << std::strerror(errno);

	std::string copied;
	std::thread reader([&] {
		std::FILE* f = std::fopen(fifo.c_str(), "rb");
		if (f == nullptr)
			return;
		char buf[4096];
		size_t n = std::fread(buf, 1, sizeof buf, f);
		copied.append(buf, n);
		std::FILE* grow = std::fopen(src.c_str(), "ab");
		std::fputs(std::string(1 << 20, 'B').c_str(), grow);
		std::fclose(grow);
		while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
			copied.append(buf, n);
		std::fclose(f);
	});
	Result run = zirada({src, fifo, "X"});
	reader.join();
	EXPECT_EQ(run.out,
	    renamed(program, "X").pass + "Error reading input file\n\n");
	EXPECT_EQ(run.status, 2);
#endif
}

#ifndef _WIN32
// An overlay mounted in the test's folder, unmounted when it goes away.
struct Overlay {
	std::string merged;
	bool mounted = false;
	Overlay(const Tempdir& dir)
	{
		for (const char* d : {"lower", "upper", "work", "merged"})
			fs::create_directory(dir.path(d));
		merged = dir.path("merged");
		std::string options = "lowerdir=" + dir.path("lower") +
		    ",upperdir=" + dir.path("upper") +
		    ",workdir=" + dir.path("work");
		mounted = mount("overlay", merged.c_str(), "overlay", 0,
		              options.c_str()) == 0;
	}
	~Overlay()
	{
		if (mounted)
			umount(merged.c_str());
	}
};
#endif

// One file seen through two mounts: an overlay's merged view shows a file
// of its upper folder under another device number. Either as the
// destination of the other would empty the source.
TEST_F(Cli, SourceThroughAnotherMount)
{
	POSIX_ONLY("overlay mounts");
#ifndef _WIN32
	fs::create_directories(dir.path("upper"));
	std::string upper = dir.path("upper/PROG.8xp");
	writefile(upper, program);
	Overlay overlay(dir);
	if (!overlay.mounted)
		GTEST_SKIP() << "cannot mount an overlay here (it needs root): "
		             << std::strerror(errno);
	std::string merged = overlay.merged + "/PROG.8xp";
	struct stat a, b;
	ASSERT_EQ(stat(upper.c_str(), &a), 0);
	ASSERT_EQ(stat(merged.c_str(), &b), 0);
	if (a.st_dev == b.st_dev || a.st_ino != b.st_ino)
		GTEST_SKIP() << "this overlay shows the file with the same "
		                "device, or another inode number";

	for (const auto& [from, to] :
	    {std::pair{merged, upper}, {upper, merged}}) {
		SCOPED_TRACE(from + " to " + to);
		Result run = zirada({from, to, "X"});
		EXPECT_EQ(run.out, help);
		EXPECT_EQ(run.status, 1);
		EXPECT_EQ(readfile(upper), program);
	}
#endif
}

// Names longer than Windows' old limit of 260 characters.
TEST_F(Cli, LongPaths)
{
	std::string folder = dir.path("");
	for (int i = 0; i < 6; i++) {
		folder += "/" + std::string(60, static_cast<char>('a' + i));
		fs::create_directory(fs::u8path(folder));
	}
	std::string from = folder + "/PROG.8xp", to = folder + "/NEW.8xp";
	ASSERT_GT(to.size(), 260u);
	writefile(from, program);
	src = from;
	renames({from, to, "X"}, "X", to);
}

// Sizes and offsets are 64-bit: a sparse 5 GiB source whose only nonzero
// bytes are its first 68 and its last ones.
TEST_F(Cli, SourceOver4GiB)
{
	const std::string tail = "\x01\x02\x03\x04\x05\x06\x07\x08\xaa\xbb";
	const long long size = 5LL << 30;
	fs::resize_file(src, 68);
	fs::resize_file(src, size - tail.size());
	{
		std::FILE* f = std::fopen(src.c_str(), "ab");
		ASSERT_NE(f, nullptr);
		ASSERT_EQ(
		    std::fwrite(tail.data(), 1, tail.size(), f), tail.size());
		ASSERT_EQ(std::fclose(f), 0);
	}
	// The zeros between add nothing to the checksum.
	std::string out = renamed(program.substr(0, 68) + tail, "BIG").out;
	out = "filesize: " + std::to_string(size) + out.substr(out.find('\n'));

	Result run = zirada({src, devnull, "BIG"});
	EXPECT_EQ(run.out, out);
	EXPECT_EQ(run.status, 0);
}

} // namespace
