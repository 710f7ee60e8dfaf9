/*
 * Inspects the bytes, then takes one of two paths: a file whose single entry is a group object is
 * read through the variables inside that entry, and other files entry by entry. One function
 * reports types, names and offsets into the caller's bytes without copying data; the other builds
 * new files. Both walk the variables in the same order, so an index into one list fits the other.
 */
#include "split.h"

#include "format.h"
#include "group.h"
#include "inspect.h"

#include <cstring>

namespace {

void
put16(std::string* out, unsigned v)
{
	unsigned char le[2];
	putle16(le, v);
	out->append(reinterpret_cast<const char*>(le), sizeof le);
}

// A variable file of the one entry, with the signature and comment of the
// file at bytes: it lies inside a data section whose length is 16 bits,
// so its own length fits there too.
std::string
filed(const unsigned char* bytes, const std::string& entry)
{
	std::string file(reinterpret_cast<const char*>(bytes), datalenat);
	put16(&file, static_cast<unsigned>(entry.size()));
	file += entry;
	put16(&file,
	    checksum(reinterpret_cast<const unsigned char*>(entry.data()),
	        entry.size()));
	return file;
}

std::string
part(const unsigned char* bytes, const Entry& entry)
{
	return filed(bytes,
	    std::string(
	        reinterpret_cast<const char*>(bytes) + entry.at, entry.size));
}

// The entry of a variable grouped in the object whose entry is group.
std::string
part(const unsigned char* bytes, const Entry& group, const Grouped& v)
{
	// The header length leaves out itself and the second data length: 2 + 1 + 8 = 11, or 13 with
	// the version and archive bytes.
	unsigned header = bytes[group.at];
	std::string entry;
	put16(&entry, header);
	put16(&entry, static_cast<unsigned>(v.size));
	entry += static_cast<char>(v.type);
	entry.append(reinterpret_cast<const char*>(v.name), sizeof v.name);
	if (header == versionedheader) {
		entry += static_cast<char>(v.version);
		entry += static_cast<char>(v.archive);
	}
	put16(&entry, static_cast<unsigned>(v.size));
	// v.at counts from the start of the group's data, not of the file.
	entry.append(
	    reinterpret_cast<const char*>(bytes) + group.data + v.at, v.size);
	return filed(bytes, entry);
}

// The one entry of a group object, or null.
const Entry*
object(const std::vector<Entry>& found)
{
	// The pointer is into found, which must outlive it. A group object beside other entries gives
	// null and is handled as a plain entry.
	return found.size() == 1 && found[0].type == grouptype ? &found[0]
	                                                       : nullptr;
}

Group
groupof(const unsigned char* bytes, const Entry& e)
{
	// An entry at 55 of size 117 with data at 72 leaves 55 + 117 - 72 = 100 bytes.
	return grouped(bytes + e.data, e.at + e.size - e.data);
}

} // namespace

Holding
holding(const unsigned char* bytes, std::size_t n)
{
	Holding found{false, true, {}};
	Inspection file = inspect(bytes, n);
	const std::vector<Entry> none;
	const std::vector<Entry>& all = intact(file) ? file.entries : none;
	if (const Entry* e = object(all)) {
		Group group = groupof(bytes, *e);
		found.object = true;
		// Variables read are listed even if this is false; split then gives none.
		found.whole = group.whole;
		for (const Grouped& v : group.variables) {
			Held held{v.type, {}, e->data + v.at, v.size};
			std::memcpy(held.name, v.name, sizeof held.name);
			found.held.push_back(held);
		}
		return found;
	}
	for (const Entry& e : all) {
		Held held{e.type, {}, e.data, e.at + e.size - e.data};
		std::memcpy(held.name, e.name, sizeof held.name);
		found.held.push_back(held);
	}
	found.whole = intact(file);
	return found;
}

Split
split(
    const unsigned char* bytes, std::size_t n, std::vector<std::string>* parts)
{
	parts->clear();
	Inspection file = inspect(bytes, n);
	if (file.family != Family::variable)
		return Split::notvariable;
	if (file.damage != Damage::none)
		return Split::damaged;
	if (const Entry* e = object(file.entries)) {
		Group group = groupof(bytes, *e);
		// Tested before the first part is added, so a refusal leaves parts empty.
		if (!group.whole)
			return Split::unreadable;
		for (const Grouped& v : group.variables)
			parts->push_back(part(bytes, *e, v));
		return Split::done;
	}
	for (const Entry& entry : file.entries)
		parts->push_back(part(bytes, entry));
	return Split::done;
}
