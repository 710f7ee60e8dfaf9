// Drives split on any bytes: it may not crash or read outside what it was
// given (the sanitizers watch), and what it makes must be what it says: of
// a file inspect finds intact, one intact file of one variable for each
// that it holds, with that variable's type, name and data; of a file of
// entries, those entries joined are the file's data section; of a group
// object whose variables cannot all be read, and of any other file, none.

#include "fuzz.h"
#include "inspect.h"
#include "split.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned char*
bytesof(const std::string& s)
{
	return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	auto bytes = copyof(data, size);

	Inspection found = inspect(bytes.get(), size);
	bool whole = intact(found);
	Holding held = holding(bytes.get(), size);
	check(held.object ||
	        held.held.size() == (whole ? found.entries.size() : 0),
	    "not the file's entries");
	check(!held.object || (whole && found.count == 1),
	    "a group object that is not one intact variable");
	std::vector<std::string> parts;
	Split said = split(bytes.get(), size, &parts);
	check((said == Split::done) == (whole && held.whole),
	    "split is not as inspect sees it");
	check((said == Split::unreadable) == (held.object && !held.whole),
	    "a group object split though not whole, or refused though whole");
	check(parts.size() == (said == Split::done ? held.held.size() : 0),
	    "not one part for each variable");
	std::string joined;
	for (std::size_t i = 0; i < parts.size(); i++) {
		const std::string& part = parts[i];
		const Held& h = held.held[i];
		Inspection one = inspect(bytesof(part), part.size());
		check(one.family == Family::variable &&
		        one.damage == Damage::none && one.count == 1,
		    "a part that is not one intact variable");
		check(std::memcmp(part.data(), data, datalenat) == 0,
		    "a part of another signature or comment");
		check(
		    one.type == h.type && std::memcmp(one.name, h.name, 8) == 0,
		    "a part of another type or name");
		check(h.at + h.size <= size && part.size() >= h.size + sumlen &&
		        part.compare(part.size() - sumlen - h.size, h.size,
		            reinterpret_cast<const char*>(data) + h.at,
		            h.size) == 0,
		    "a part of other data");
		joined.append(part, dataat, part.size() - dataat - sumlen);
	}
	if (said == Split::done && !held.object)
		check(joined.size() == size - dataat - sumlen &&
		        std::memcmp(
		            joined.data(), data + dataat, joined.size()) == 0,
		    "the parts' entries are not the data section");
	return 0;
}
