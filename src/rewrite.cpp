#include "rewrite.h"

#include "platform.h"

#include <cstddef>

namespace {

// The rename relies on these positions of a TI-83 (Plus) variable file only;
// no field is interpreted, so any file is rewritten at the same places.
constexpr std::int64_t headerlen = 55; // signature, comment, data length
constexpr std::int64_t entrylen = 5;   // entry header length, data length, type
constexpr std::size_t namelen = 8;     // variable name, zero-padded

// The checksum is the sum of the data section's bytes modulo 65536.
std::uint16_t
addsum(std::uint16_t sum, const unsigned char* p, std::size_t n)
{
	// Wider than the sum so the loop vectorises; a whole buffer of 0xFF
	// bytes fits, and truncating once gives the same result as wrapping
	// at each byte.
	std::uint32_t total = sum;
	for (std::size_t i = 0; i < n; i++)
		total += p[i];
	return static_cast<std::uint16_t>(total);
}

// Moves len bytes from src to dst, adding them to *sum unless sum is null.
bool
copy(std::FILE* src, std::FILE* dst, std::int64_t len, std::uint16_t* sum)
{
	unsigned char buf[256 * 1024];

	while (len > 0) {
		std::size_t n = len < std::int64_t{sizeof buf}
		    ? static_cast<std::size_t>(len)
		    : sizeof buf;
		if (std::fread(buf, 1, n, src) != n)
			return false;
		if (sum != nullptr)
			*sum = addsum(*sum, buf, n);
		if (std::fwrite(buf, 1, n, dst) != n)
			return false;
		len -= static_cast<std::int64_t>(n);
	}
	return true;
}

// Drops the old name field and writes the new one in its place.
bool
putname(std::FILE* src, std::FILE* dst, const char* newname, std::uint16_t* sum)
{
	unsigned char old[namelen], field[namelen] = {};

	for (std::size_t i = 0; i < namelen && newname[i] != '\0'; i++)
		field[i] = static_cast<unsigned char>(newname[i]);
	if (std::fread(old, 1, namelen, src) != namelen)
		return false;
	*sum = addsum(*sum, field, namelen);
	return std::fwrite(field, 1, namelen, dst) == namelen;
}

} // namespace

std::uint16_t
copywithname(std::FILE* source, std::FILE* destination, const char* newname)
{
	std::int64_t size = filesize(source);
	std::uint16_t sum = 0;

	if (size < 0)
		return sum;
	std::printf("filesize: %lld\n", static_cast<long long>(size));

	if (!copy(source, destination, headerlen, nullptr))
		return sum;
	printsum(sum);
	if (!copy(source, destination, entrylen, &sum))
		return sum;
	printsum(sum);
	if (!putname(source, destination, newname, &sum))
		return sum;
	printsum(sum);
	// The last two bytes of the source, its old checksum, are never read.
	if (!copy(source, destination,
	        size - headerlen - entrylen - std::int64_t{namelen} - sumlen,
	        &sum))
		return sum;

	// Like every failed write, a failure here stays in ferror(destination).
	const unsigned char checksum[sumlen] = {LL(sum), HH(sum)};
	std::fwrite(checksum, 1, sizeof checksum, destination);
	return sum;
}

void
printsum(std::uint16_t sum)
{
	std::printf("Checksum: %#x %#x %d\n", unsigned{LL(sum)},
	    unsigned{HH(sum)}, int{sum});
}
