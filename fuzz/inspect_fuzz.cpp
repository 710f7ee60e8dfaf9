// Drives inspect, shownname and namefield on any bytes: none may crash or
// read outside what it was given (the sanitizers watch), and what they
// tell must hang together.
//
// Input: a type byte, then the rest as both a file and a typed name.

#include "fuzz.h"
#include "inspect.h"
#include "names.h"

#include <cstdint>
#include <cstring>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	if (size == 0)
		return 0;
	int type = data[0];
	std::size_t n = size - 1;
	auto bytes = copyof(data + 1, n);

	Inspection found = inspect(bytes.get(), n);
	check(found.family == Family::variable || found.damage == Damage::none,
	    "damage outside the TI-83 family");
	check(found.count >= 0 && found.count <= static_cast<int>(n / 17),
	    "more variables than room for them");
	if (found.family == Family::variable && found.damage == Damage::none)
		check(
		    n >= minsize && found.count > 0, "intact but no variable");
	shownname(found.type, found.name);

	kindname(found.type);
	namerule(found.type);
	// A variable file's ending is its family's; no other file has one.
	std::string end = ending(bytes.get(), n);
	check(found.family == Family::variable ? end.empty() || end[0] == '.'
	                                       : end.empty(),
	    "an ending for a file of no variables");

	std::string typed(reinterpret_cast<const char*>(data + 1), n);
	unsigned char field[8];
	Naming naming = namefield(type, typed, field);
	check((naming.fit == Fit::wrong) == (naming.flaw != Flaw::none),
	    "a flaw in a name that fits, or none in one that does not");
	check(naming.at + naming.length <= typed.size() &&
	        (naming.length > 0) ==
	            (naming.flaw == Flaw::space || naming.flaw == Flaw::digit ||
	                naming.flaw == Flaw::character),
	    "the character at fault is not in the name");
	check((naming.fit == Fit::none) == (type == backuptype),
	    "no name but in a backup");
	check(naming.held <= 8, "more bytes held than the field has");
	// A name of the type's own spelling is shown as it gives it, in
	// English and in a language that spells some names its own way.
	if (naming.fit == Fit::exact)
		for (const char* language : {"", "fr"}) {
			std::string spelled = shownname(type, field, language);
			unsigned char again[8];
			check(namefield(type, spelled, again, language).fit ==
			            Fit::exact &&
			        std::memcmp(field, again, 8) == 0,
			    "an exact name does not give its bytes back");
		}
	return 0;
}
