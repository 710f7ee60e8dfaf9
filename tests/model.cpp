#include "model.h"

#include <cstdio>

namespace {

std::string
le16(unsigned v)
{
	return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}

std::string
sumline(unsigned sum)
{
	char line[64];
	std::snprintf(line, sizeof line, "Checksum: %#x %#x %u\n", sum & 0xFF,
	    sum >> 8, sum);
	return line;
}

unsigned
sumof(const std::string& bytes, size_t from, size_t to)
{
	unsigned sum = 0;
	for (size_t i = from; i < to; i++)
		sum = (sum + static_cast<unsigned char>(bytes[i])) % 65536;
	return sum;
}

} // namespace

Renamed
renamed(const std::string& source, const std::string& newname)
{
	std::string field = newname.substr(0, 8);
	field.resize(8, '\0');
	std::string bytes = source.substr(0, 60) + field +
	    source.substr(68, source.size() - 70);
	unsigned sum = sumof(bytes, 55, bytes.size());
	bytes += le16(sum);

	std::string out = "filesize: " + std::to_string(source.size()) + "\n";
	out += sumline(0);
	out += sumline(sumof(bytes, 55, 60));
	out += sumline(sumof(bytes, 55, 68));
	return {
	    bytes, out + sumline(sum), out, static_cast<std::uint16_t>(sum)};
}

std::string
programfile(const std::string& name, const std::string& tokens)
{
	std::string data = le16(tokens.size()) + tokens;
	std::string field = name.substr(0, 8);
	field.resize(8, '\0');
	// Entry: header length, data length, type 05 (program), name,
	// version, flag, then the data length again and the data.
	std::string entry = le16(13) + le16(data.size()) + '\x05' + field +
	    '\0' + '\0' + le16(data.size()) + data;
	std::string comment = "Made by the zirada tests";
	comment.resize(42, '\0');
	std::string file = std::string("**TI83F*\x1a\x0a\x00", 11) + comment +
	    le16(entry.size()) + entry;
	return file + le16(sumof(file, 55, file.size()));
}

std::string
filed(const std::string& file, const std::string& data)
{
	std::string made = file.substr(0, 53) + le16(data.size()) + data;
	return made + le16(sumof(made, 55, made.size()));
}
