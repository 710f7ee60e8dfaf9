#include "split.h"

#include "inspect.h"

namespace {

// Signature and comment, before the data section's length.
constexpr std::size_t headerlen = 53;

void
put16(std::string* out, unsigned v)
{
	*out += static_cast<char>(v & 0xFF);
	*out += static_cast<char>(v >> 8 & 0xFF);
}

// A variable file of the one entry: it lies inside a data section whose
// length is 16 bits, so its own length fits there too.
std::string
part(const unsigned char* bytes, const Entry& entry)
{
	auto chars = reinterpret_cast<const char*>(bytes);
	std::string file(chars, headerlen);
	put16(&file, static_cast<unsigned>(entry.size));
	file.append(chars + entry.at, entry.size);
	unsigned sum = 0;
	for (std::size_t i = entry.at; i < entry.at + entry.size; i++)
		sum += bytes[i];
	put16(&file, sum);
	return file;
}

} // namespace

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
	for (const Entry& entry : entries(bytes, n))
		parts->push_back(part(bytes, entry));
	return Split::done;
}
