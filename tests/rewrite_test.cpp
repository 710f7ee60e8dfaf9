// The pieces on their own, where a fault shows more directly than in a run.

#include "model.h"
#include "platform.h"
#include "rewrite.h"
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// The program's own file, with its main renamed so that the test runner's
// main can call strieql.
#define main zirada_main
#include "../src/console/zirada.cpp"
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
// rewinds it itself. Sizes on either side of the sum's steps of 16 and 32
// bytes and of the copy's block, with bytes of every value.
TEST(Copywithname, SourceAtAnyPosition)
{
	for (size_t size : {0, 1, 15, 16, 17, 31, 33, 63, 64, 65, 1000,
	         256 * 1024 - 68, 256 * 1024 - 67, 256 * 1024 + 77}) {
		SCOPED_TRACE(size);
		std::string tokens;
		for (size_t i = 0; i < size; i++)
			tokens += static_cast<char>(i * 7 + i / 256);
		std::string program = programfile("PROG", tokens);
		Renamed want = renamed(program, "NEW");
		std::FILE* src = streamof(program);
		std::FILE* dst = std::tmpfile();

		testing::internal::CaptureStdout();
		Pass pass;
		EXPECT_EQ(copywithname(src, dst, "NEW", &pass), want.sum);
		// The last line is main's, once the files are closed.
		EXPECT_EQ(testing::internal::GetCapturedStdout(), want.pass);
		EXPECT_EQ(pass.fault, Fault::none);
		EXPECT_FALSE(
		    std::ferror(src) || std::feof(src) || std::ferror(dst));
		EXPECT_TRUE(contents(dst) == want.bytes) << "not the rename";
		std::fclose(src);
		std::fclose(dst);
	}
}

// What a failed run leaves of its destination, decided on the file it
// wrote: emptied, and its name removed only while the name is that file,
// or wherever the name led when the run created the file.
struct Closing {
	const char* what;
	bool keep;
	bool replaced;     // another file renamed over the name meanwhile
	bool link;         // the name is a symbolic link to the file
	bool existed;      // the file was there before it was opened
	const char* name;  // what the name leads to afterwards, or null
	const char* wrote; // what the file written holds afterwards
};

void
PrintTo(const Closing& c, std::ostream* os)
{
	*os << c.what;
}

class Closeoutput : public testing::TestWithParam<Closing> {};

TEST_P(Closeoutput, DiscardsOnlyTheFileWritten)
{
	namespace fs = std::filesystem;
	const Closing& c = GetParam();
#ifdef _WIN32
	if (c.replaced || c.link)
		GTEST_SKIP() << "an open file cannot be renamed over, and "
		                "links need rights: not on Windows";
#endif
	Tempdir dir;
	std::string name = dir.path("NEW.8xp");
	const auto native = fs::u8path(name).native();
	std::string file = c.link ? dir.path("target.8xp") : name;
	if (c.link)
		fs::create_symlink(file, name);
	if (c.existed)
		writefile(file, "");
	Output out = openoutput(native.c_str(), 0666);
	ASSERT_GE(out.fd, 0);
	EXPECT_EQ(out.created, !c.existed);
	Fileinfo info;
	ASSERT_TRUE(lookat(out.fd, &info));
	// A second name that outlives the first, to see what became of it.
	fs::create_hard_link(file, dir.path("written"));
	ASSERT_EQ(writeto(out.fd, "renamed", 7), 7);
	if (c.replaced) {
		writefile(dir.path("other"), "other");
		fs::rename(dir.path("other"), name);
	}

	EXPECT_TRUE(closeoutput(out, native.c_str(), info, c.keep));
	if (c.name == nullptr)
		EXPECT_FALSE(fs::exists(name)) << "the name leads to a file";
	else
		EXPECT_EQ(readfile(name), c.name);
	EXPECT_EQ(readfile(dir.path("written")), c.wrote);
	if (c.link) {
		EXPECT_EQ(fs::exists(file), c.existed) << "the link's target";
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, Closeoutput,
    testing::Values(
        Closing{"kept", true, false, false, false, "renamed", "renamed"},
        Closing{"discarded", false, false, false, false, nullptr, ""},
        Closing{
            "discarded, there before", false, false, false, true, nullptr, ""},
        Closing{"name taken by another file", false, true, false, false,
            "other", ""},
        Closing{"name is a link to a file that was there", false, false, true,
            true, "", ""},
        Closing{"name is a link to nowhere", false, false, true, false, nullptr,
            ""}),
    [](const testing::TestParamInfo<Closing>& row) {
	    std::string name = row.param.what;
	    std::replace_if(
	        name.begin(), name.end(),
	        [](char c) {
		        return !std::isalnum(static_cast<unsigned char>(c));
	        },
	        '_');
	    return name;
    });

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
// Sizes around the copy's block of 256 KiB, too.
TEST(Copywithname, SourceEndsBeforeItsSize)
{
	constexpr size_t block = 256 * 1024;
	std::string program = programfile("PROG", std::string(300000, 'A'));
	for (size_t held : {size_t{0}, size_t{40}, size_t{58}, size_t{64},
	         size_t{68}, size_t{1000}, block - 1, block, block + 1,
	         program.size() - 3}) {
		SCOPED_TRACE(held);
		Shrunk s{program.substr(0, held),
		    static_cast<long long>(program.size())};
		std::FILE* src = shrunk(s);
		std::FILE* dst = std::tmpfile();

		testing::internal::CaptureStdout();
		Pass pass;
		copywithname(src, dst, "NEW", &pass);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(pass.fault, Fault::read);
		EXPECT_TRUE(std::feof(src));
		std::string written = contents(dst);
		EXPECT_LE(written.size(), held);
		EXPECT_TRUE(written ==
		    renamed(program, "NEW").bytes.substr(0, written.size()))
		    << "not a prefix of the rename";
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
	Pass pass;
	copywithname(src, dst, "NEW", &pass);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "filesize: 100\n");
	EXPECT_EQ(pass.fault, Fault::read);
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
