// Runs while another thread changes the files underneath: the program must
// decide on the files it actually opened, never on a name it looked at
// earlier. Each test makes a thousand runs, a few seconds in all.

#include "model.h"
#include "run.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

constexpr int runs = 1000;

// Disp "HELLO WORLD" in TI-BASIC tokens.
const std::string program = programfile("PROG", "\xde\x2aHELLO\x29WORLD\x2a");

// Starts body in a thread that repeats it until the object goes away.
class Meddler {
public:
	template <class Body>
	explicit Meddler(Body body)
	    : thread([this, body] {
		      while (!stop)
			      body();
	      })
	{
	}
	~Meddler()
	{
		stop = true;
		thread.join();
	}

private:
	std::atomic<bool> stop{false};
	std::thread thread;
};

// The destination is a symbolic link that keeps being pointed at the
// source and away from it again. Opening the source as the destination
// would empty it before it is read.
TEST(Stress, DestinationTurnsIntoTheSource)
{
#ifdef _WIN32
	GTEST_SKIP() << "symbolic links: not on Windows";
#else
	Tempdir dir;
	std::string src = dir.path("PROG.8xp"), dst = dir.path("NEW.8xp");
	writefile(src, program);
	writefile(dir.path("OTHER.8xp"), "other");
	fs::create_symlink("OTHER.8xp", dst);

	int harmed = 0, refused = 0, other = 0;
	{
		Meddler swapper([&] {
			for (const char* target : {"PROG.8xp", "OTHER.8xp"}) {
				std::string next = dir.path(target) + ".link";
				symlink(target, next.c_str());
				std::rename(next.c_str(), dst.c_str());
			}
		});
		for (int i = 0; i < runs; i++) {
			Result run = zirada({src, dst, "X"});
			if (readfile(src) != program) {
				harmed++;
				writefile(src, program);
			}
			if (run.status == 1)
				refused++;
			else if (run.status != 0)
				other++;
		}
	}
	EXPECT_EQ(harmed, 0)
	    << "of " << runs << " runs, " << refused << " refused";
	EXPECT_EQ(other, 0) << "runs that neither renamed nor refused";
#endif
}

// The source is emptied and written back again and again, so that it may
// be any size between the program's checks and its reads. A run that
// says it succeeded must have written the rename of the whole file.
TEST(Stress, SourceShrinksAndGrows)
{
#ifdef _WIN32
	GTEST_SKIP() << "a thousand runs under wine take minutes";
#else
	Tempdir dir;
	std::string src = dir.path("PROG.8xp"), dst = dir.path("NEW.8xp");
	writefile(src, program);
	Renamed want = renamed(program, "X");

	int wrong = 0, failed = 0, left = 0;
	{
		Meddler rewriter([&] {
			std::FILE* f = std::fopen(src.c_str(), "r+b");
			if (f == nullptr)
				return;
			if (ftruncate(fileno(f), 0) == 0)
				std::fwrite(
				    program.data(), 1, program.size(), f);
			std::fclose(f);
		});
		for (int i = 0; i < runs; i++) {
			fs::remove(dst);
			Result run = zirada({src, dst, "X"});
			if (run.status == 0) {
				if (run.out != want.out ||
				    readfile(dst) != want.bytes)
					wrong++;
				continue;
			}
			failed++;
			if (fs::exists(dst))
				left++;
		}
	}
	EXPECT_EQ(wrong, 0)
	    << "runs that reported success for a wrong file, of " << runs
	    << "; " << failed << " failed";
	EXPECT_EQ(left, 0) << "failed runs that left a destination";
#endif
}

} // namespace
