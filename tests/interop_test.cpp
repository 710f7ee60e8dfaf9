// Renamed real files, read back by an independent reader: the TI file
// library of the TiLP link program. ZIRADA_SAMPLES names a folder of
// TI-83 and TI-83 Plus files to rename.

#include "inspect.h"
#include "model.h"
#include "run.h"
#include "split.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef HAVE_TIFILES
// The library's headers are C and use C's restrict.
#define restrict __restrict
#include <tifiles.h>
#undef restrict
#endif

namespace fs = std::filesystem;

namespace {

#ifdef HAVE_TIFILES

struct Read {
	int error;
	bool checksummed; // the checksum stored matches the data
	std::string name; // of the first entry
};

Read
readback(const std::string& path)
{
	FileContent* content = tifiles_content_create_regular(
	    tifiles_file_get_model(path.c_str()));
	int error = tifiles_file_read_regular(path.c_str(), content);
	Read read{error, content->checksum == content->stored_checksum,
	    error == 0 && content->num_entries > 0 ? content->entries[0]->name
	                                           : ""};
	tifiles_content_delete_regular(content);
	return read;
}

bool
isti83(const std::string& bytes)
{
	return bytes.compare(0, 8, "**TI83**") == 0 ||
	    bytes.compare(0, 8, "**TI83F*") == 0;
}

void
renameandread(const fs::path& path)
{
	SCOPED_TRACE(path.string());
	Tempdir dir;
	std::string source = readfile(path.string());
	std::string dst = dir.path(path.filename().string());

	Result run = zirada({path.string(), dst, "ZIRADA"});
	ASSERT_EQ(run.status, 0) << run.out;
	Read read = readback(dst);
	EXPECT_EQ(read.error, 0);
	EXPECT_TRUE(read.checksummed);
	EXPECT_EQ(read.name, "ZIRADA");

	std::string renamed = readfile(dst);
	ASSERT_EQ(renamed.size(), source.size());
	EXPECT_EQ(renamed.substr(0, 60), source.substr(0, 60));
	EXPECT_EQ(renamed.substr(68, renamed.size() - 70),
	    source.substr(68, source.size() - 70));
}

// Each part of a file that split takes apart, read back on its own: one
// variable, of the type, name and data that the group holds, its checksum
// right. Of a group object, held gives what the group was made of.
void
splitandread(const std::string& file, const std::vector<Held>& held)
{
	Tempdir dir;
	auto bytes = reinterpret_cast<const unsigned char*>(file.data());
	std::vector<std::string> parts;
	ASSERT_EQ(split(bytes, file.size(), &parts), Split::done);
	ASSERT_EQ(parts.size(), held.size());
	for (std::size_t i = 0; i < parts.size(); i++) {
		SCOPED_TRACE("part " + std::to_string(i + 1));
		std::string part = dir.path(std::to_string(i + 1) +
		    extension(bytes, file.size(), held[i].type, held[i].size));
		writefile(part, parts[i]);
		FileContent* content = tifiles_content_create_regular(
		    tifiles_file_get_model(part.c_str()));
		ASSERT_EQ(tifiles_file_read_regular(part.c_str(), content), 0);
		EXPECT_EQ(content->checksum, content->stored_checksum);
		ASSERT_EQ(content->num_entries, 1);
		const VarEntry* read = content->entries[0];
		const Held& e = held[i];
		EXPECT_EQ(read->type, e.type);
		EXPECT_EQ(std::string(read->name),
		    std::string(reinterpret_cast<const char*>(e.name),
		        strnlen(reinterpret_cast<const char*>(e.name), 8)));
		EXPECT_EQ(std::string(reinterpret_cast<const char*>(read->data),
		              read->size),
		    file.substr(e.at, e.size));
		tifiles_content_delete_regular(content);
	}
}

void
splitandread(const fs::path& path)
{
	SCOPED_TRACE(path.string());
	std::string file = readfile(path.string());
	auto bytes = reinterpret_cast<const unsigned char*>(file.data());
	splitandread(file, holding(bytes, file.size()).held);
}

#endif

TEST(Interop, Samples)
{
#ifndef HAVE_TIFILES
	GTEST_SKIP() << "built without libtifiles2";
#else
	std::string samples = samplesdir();
	if (samples.empty())
		GTEST_SKIP() << "ZIRADA_SAMPLES names no folder";
	tifiles_library_init();
	int files = 0;
	for (const auto& entry : fs::directory_iterator(samples)) {
		if (!entry.is_regular_file() ||
		    !isti83(readfile(entry.path().string())))
			continue;
		renameandread(entry.path());
		splitandread(entry.path());
		files++;
	}
	EXPECT_GT(files, 0) << "no TI-83 file in " << samples;
	tifiles_library_exit();
#endif
}

// Group objects of every type they hold, each alone and all in one: each
// part read back as the variable that was grouped.
TEST(Interop, GroupObjects)
{
#ifndef HAVE_TIFILES
	GTEST_SKIP() << "built without libtifiles2";
#else
	tifiles_library_init();
	std::vector<Groupable> every = everygroupable();
	std::string all;
	std::vector<Held> held;
	std::size_t at = 55 + 17 + 2; // the group's data, after its count
	for (const Groupable& g : every) {
		SCOPED_TRACE(g.shown);
		all += g.held;
		Held h{g.type, {}, 0, g.data.size()};
		std::memcpy(h.name, g.field.data(), 8);
		std::string file = groupobject(g.held);
		h.at = file.size() - 2 - g.data.size();
		splitandread(file, {h});
		h.at = at + all.size() - g.data.size();
		held.push_back(h);
	}
	splitandread(groupobject(all), held);
	tifiles_library_exit();
#endif
}

// The example that the README renames is a correct file to begin with.
TEST(Interop, Example)
{
#ifndef HAVE_TIFILES
	GTEST_SKIP() << "built without libtifiles2";
#else
	tifiles_library_init();
	Read read = readback(EXAMPLE);
	EXPECT_EQ(read.error, 0);
	EXPECT_TRUE(read.checksummed);
	EXPECT_EQ(read.name, "HELLO");
	renameandread(EXAMPLE);
	tifiles_library_exit();
#endif
}

} // namespace
