// The rewrite and the platform calls on their own, where a fault shows
// more directly than in a run.

#include "model.h"
#include "platform.h"
#include "rewrite.h"
#include "run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// A pass's two files in a temporary folder, open as the program opens
// them: the source holding bytes, the destination new.
struct Files {
	Tempdir dir;
	int src;
	int dst;

	explicit Files(const std::string& bytes)
	{
		writefile(dir.path("source"), bytes);
		src = openinput(native("source").c_str());
		dst = openoutput(native("destination").c_str(), 0666).fd;
	}
	~Files()
	{
		closefile(src);
		closefile(dst);
	}
	Files(const Files&) = delete;
	Files& operator=(const Files&) = delete;

	std::filesystem::path::string_type native(const std::string& name) const
	{
		return std::filesystem::u8path(dir.path(name)).native();
	}
	std::string written() const
	{
		return readfile(dir.path("destination"));
	}
};

// Puts descriptor fd at offset at; the offset it is at.
long long
position(int fd, long long at)
{
#ifdef _WIN32
	return _lseeki64(fd, at, SEEK_SET);
#else
	return lseek(fd, at, SEEK_SET);
#endif
}

// The source may be anywhere when the rewrite starts: it reads the file
// from its start. Sizes on either side of
// the sum's steps of 16 and 32 bytes and of the copy's block, with bytes
// of every value.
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
		Files files(program);
		ASSERT_GE(files.src, 0);
		ASSERT_GE(files.dst, 0);
		long long at = static_cast<long long>(size / 2);
		ASSERT_EQ(position(files.src, at), at);

		testing::internal::CaptureStdout();
		Fault end;
		EXPECT_EQ(copywithname(files.src,
		              static_cast<int64_t>(program.size()), files.dst,
		              "NEW", &end),
		    want.sum);
		// The last line is main's, once the files are closed.
		EXPECT_EQ(testing::internal::GetCapturedStdout(), want.pass);
		EXPECT_EQ(end, Fault::none);
		EXPECT_TRUE(files.written() == want.bytes) << "not the rename";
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

// No byte is made up for the part that is missing, of a source that holds
// less than its size as measured (a file that shrank after it was
// measured): what was written is a prefix of the rename. Sizes around
// the copy's block of 256 KiB, too.
TEST(Copywithname, SourceEndsBeforeItsSize)
{
	constexpr size_t block = 256 * 1024;
	std::string program = programfile("PROG", std::string(300000, 'A'));
	for (size_t held : {size_t{0}, size_t{40}, size_t{58}, size_t{64},
	         size_t{68}, size_t{1000}, block - 1, block, block + 1,
	         program.size() - 3}) {
		SCOPED_TRACE(held);
		Files files(program.substr(0, held));

		testing::internal::CaptureStdout();
		Fault end;
		copywithname(files.src, static_cast<int64_t>(program.size()),
		    files.dst, "NEW", &end);
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(end, Fault::read);
		std::string written = files.written();
		EXPECT_LE(written.size(), held);
		EXPECT_TRUE(written ==
		    renamed(program, "NEW").bytes.substr(0, written.size()))
		    << "not a prefix of the rename";
	}
}

// A source whose reads fail (here one open only for writing) gives a
// read fault, and nothing written.
TEST(Copywithname, SourceReadFails)
{
	Files files("");
	Output unreadable =
	    openoutput(files.native("unreadable").c_str(), 0666);
	ASSERT_GE(unreadable.fd, 0);

	testing::internal::CaptureStdout();
	Fault end;
	copywithname(unreadable.fd, 100, files.dst, "NEW", &end);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "filesize: 100\n");
	EXPECT_EQ(end, Fault::read);
	EXPECT_EQ(files.written(), "");
	closefile(unreadable.fd);
}

} // namespace
