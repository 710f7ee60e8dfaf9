// The pieces on their own, where a fault shows more directly than in a run.

#include "model.h"
#include "platform.h"
#include "rewrite.h"
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// The program's own file, with its main renamed so that the test runner's
// main can call strieql.
#define main zirada_main
#include "../src/zirada.cpp"
#undef main

namespace {

TEST(Strieql, EqualApartFromAsciiLetterCase)
{
	const struct {
		const char* a;
		const char* b;
		int want;
	} cases[] = {
	    {"", "", 1},
	    {"a.bin", "A.BIN", 1},
	    {"PROG.8xp", "prog.8XP", 1},
	    {"az", "AZ", 1},
	    {"a.bin", "./a.bin", 0},
	    {"abc", "ab", 0},
	    {"ab", "abc", 0},
	    {"", "a", 0},
	    {"a", "", 0},
	    {"\xe9", "\xc9", 0}, // é and É in Latin-1 are not ASCII letters
	    {"\xe9", "\xe9", 1},
	    {"[", "{", 0}, // a bit apart, like a letter's two cases
	    {"@", "`", 0},
	    {"^", "~", 0},
	};
	for (const auto& c : cases)
		EXPECT_EQ(strieql(c.a, c.b), c.want)
		    << '"' << c.a << "\" \"" << c.b << '"';
}

std::FILE*
streamof(const std::string& bytes)
{
	std::FILE* f = std::tmpfile();
	std::fwrite(bytes.data(), 1, bytes.size(), f);
	return f;
}

std::string
contents(std::FILE* f)
{
	std::fflush(f);
	std::rewind(f);
	std::string bytes;
	for (int c; (c = std::fgetc(f)) != EOF;)
		bytes += static_cast<char>(c);
	return bytes;
}

// The source may be anywhere when the rewrite starts: it measures and
// rewinds it itself.
TEST(Copywithname, SourceAtAnyPosition)
{
	std::string program = programfile("PROG", std::string(300, '\x80'));
	Renamed want = renamed(program, "NEW");
	std::FILE* src = streamof(program);
	std::FILE* dst = std::tmpfile();

	testing::internal::CaptureStdout();
	EXPECT_EQ(copywithname(src, dst, "NEW"), want.sum);
	// The last line is main's, once the files are closed.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), want.pass);
	EXPECT_FALSE(std::ferror(src) || std::feof(src) || std::ferror(dst));
	EXPECT_EQ(contents(dst), want.bytes);
	std::fclose(src);
	std::fclose(dst);
}

// What a failed run leaves of its destination, decided on the file it
// wrote: emptied, and its name removed only while the name is that file.
TEST(Closeoutput, DiscardsOnlyTheFileWritten)
{
	namespace fs = std::filesystem;
	const struct {
		const char* what;
		bool keep;
		bool replaced; // another file renamed over the name meanwhile
		bool link;     // the name is a symbolic link to the file
		const char* name;  // what the name holds afterwards, or null
		const char* wrote; // what the file written holds afterwards
	} cases[] = {
	    {"kept", true, false, false, "renamed", "renamed"},
	    {"discarded", false, false, false, nullptr, ""},
	    {"name taken by another file", false, true, false, "other", ""},
	    {"name is a link to it", false, false, true, "", ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
#ifdef _WIN32
		if (c.replaced || c.link)
			continue; // an open file cannot be renamed over; no
			          // links
#endif
		Tempdir dir;
		std::string name = dir.path("NEW.8xp");
		Filename native = fs::u8path(name).native();
		std::string file = c.link ? dir.path("target.8xp") : name;
		if (c.link)
			fs::create_symlink(file, name);
		std::FILE* f = openoutput(native);
		ASSERT_NE(f, nullptr);
		fs::create_hard_link(file, dir.path("written"));
		std::fputs("renamed", f);
		if (c.replaced) {
			writefile(dir.path("other"), "other");
			fs::rename(dir.path("other"), name);
		}

		EXPECT_TRUE(closeoutput(f, native, c.keep));
		if (c.name == nullptr)
			EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
		else
			EXPECT_EQ(readfile(name), c.name);
		EXPECT_EQ(readfile(dir.path("written")), c.wrote);
	}
}

#ifdef __GLIBC__

// A stream that claims size bytes but holds only the first held of them,
// like a file that shrank after it was measured; or whose reads fail.
struct Shrunk {
	std::string bytes;
	long long size;
	size_t pos = 0;
	bool fails = false;
};

ssize_t
shrunkread(void* cookie, char* buf, size_t n)
{
	auto* s = static_cast<Shrunk*>(cookie);
	if (s->fails) {
		errno = EIO;
		return -1;
	}
	n = std::min(n, s->bytes.size() - std::min(s->pos, s->bytes.size()));
	std::memcpy(buf, s->bytes.data() + s->pos, n);
	s->pos += n;
	return static_cast<ssize_t>(n);
}

int
shrunkseek(void* cookie, off64_t* offset, int whence)
{
	auto* s = static_cast<Shrunk*>(cookie);
	*offset += whence == SEEK_END ? s->size
	    : whence == SEEK_CUR      ? static_cast<long long>(s->pos)
	                              : 0;
	s->pos = static_cast<size_t>(*offset);
	return 0;
}

std::FILE*
shrunk(Shrunk& s)
{
	return fopencookie(
	    &s, "rb", {shrunkread, nullptr, shrunkseek, nullptr});
}

// No byte is made up for the part that is missing: what was written is a
// prefix of the rename, and the end of the file is left in the flags.
TEST(Copywithname, SourceEndsBeforeItsSize)
{
	std::string program = programfile("PROG", std::string(5000, 'A'));
	for (size_t held : {0, 40, 58, 64, 68, 1000, 5000}) {
		SCOPED_TRACE(held);
		Shrunk s{program.substr(0, held),
		    static_cast<long long>(program.size())};
		std::FILE* src = shrunk(s);
		std::FILE* dst = std::tmpfile();

		testing::internal::CaptureStdout();
		copywithname(src, dst, "NEW");
		testing::internal::GetCapturedStdout();
		EXPECT_TRUE(std::feof(src));
		std::string written = contents(dst);
		EXPECT_LE(written.size(), held);
		EXPECT_EQ(written,
		    renamed(program, "NEW").bytes.substr(0, written.size()));
		std::fclose(src);
		std::fclose(dst);
	}
}

TEST(Copywithname, SourceReadFails)
{
	Shrunk s{programfile("PROG", "A"), 100, 0, true};
	std::FILE* src = shrunk(s);
	std::FILE* dst = std::tmpfile();

	testing::internal::CaptureStdout();
	copywithname(src, dst, "NEW");
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "filesize: 100\n");
	EXPECT_TRUE(std::ferror(src));
	EXPECT_EQ(contents(dst), "");
	std::fclose(src);
	std::fclose(dst);
}

#else

// Streams made of functions are glibc's; elsewhere these show as skipped.
TEST(Copywithname, SourceEndsBeforeItsSize)
{
	GTEST_SKIP() << "needs glibc's fopencookie";
}

TEST(Copywithname, SourceReadFails)
{
	GTEST_SKIP() << "needs glibc's fopencookie";
}

#endif

} // namespace
