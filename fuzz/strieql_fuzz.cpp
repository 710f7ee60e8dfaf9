// Checks strieql on arbitrary byte strings against its rule: equal apart
// from the case of ASCII letters. Input: the two strings, split at the
// first NUL byte.

#include "fuzz.h"
#include "zirada.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	std::string in(reinterpret_cast<const char*>(data), size);
	size_t cut = in.find('\0');
	std::string a = in.substr(0, cut);
	std::string b = cut == std::string::npos ? "" : in.substr(cut + 1);
	b = b.c_str();

	auto fold = [](char c) {
		unsigned char u = static_cast<unsigned char>(c);
		return u >= 'a' && u <= 'z' ? u - 'a' + 'A' : u;
	};
	bool alike = a.size() == b.size() &&
	    std::equal(a.begin(), a.end(), b.begin(),
	        [&](char x, char y) { return fold(x) == fold(y); });
	check(strieql(a.c_str(), b.c_str()) == (alike ? 1 : 0),
	    "strieql: not as the rule says");
	return 0;
}
