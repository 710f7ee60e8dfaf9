// Drives split on any bytes: it may not crash or read outside what it was
// given (the sanitizers watch), and what it makes must be what it says: of
// a file inspect finds intact, one intact file of one variable for each,
// whose entries joined are the file's data section; of any other, none.

#include "inspect.h"
#include "split.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void
check(bool ok, const char* what)
{
	if (!ok) {
		std::fprintf(stderr, "split: %s\n", what);
		std::abort();
	}
}

const unsigned char*
bytesof(const std::string& s)
{
	return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	// A copy of just the bytes, so that a read past them shows.
	std::unique_ptr<unsigned char[]> bytes(new unsigned char[size]);
	if (size > 0)
		std::memcpy(bytes.get(), data, size);

	Inspection found = inspect(bytes.get(), size);
	bool intact =
	    found.family == Family::variable && found.damage == Damage::none;
	std::vector<std::string> parts;
	Split said = split(bytes.get(), size, &parts);
	check(
	    (said == Split::done) == intact, "split is not as inspect sees it");
	check(parts.size() ==
	        (intact ? static_cast<std::size_t>(found.count) : 0),
	    "not one part for each variable");
	std::string joined;
	for (const std::string& part : parts) {
		Inspection one = inspect(bytesof(part), part.size());
		check(one.family == Family::variable &&
		        one.damage == Damage::none && one.count == 1,
		    "a part that is not one intact variable");
		check(std::memcmp(part.data(), data, 53) == 0,
		    "a part of another signature or comment");
		joined.append(part, 55, part.size() - 57);
	}
	if (intact)
		check(joined.size() == size - 57 &&
		        std::memcmp(joined.data(), data + 55, size - 57) == 0,
		    "the parts' entries are not the data section");
	return 0;
}
