// What the fuzz targets share: stopping on a finding, and the input copied
// to memory of its own size, so that a read past it shows (the sanitizers
// watch).
#ifndef ZIRADA_FUZZ_H
#define ZIRADA_FUZZ_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

// Stops the fuzzer with what went wrong, unless ok.
inline void
check(bool ok, const char* what)
{
	if (!ok) {
		std::fprintf(stderr, "%s\n", what);
		std::abort();
	}
}

// A copy of just the n bytes at data.
inline std::unique_ptr<unsigned char[]>
copyof(const std::uint8_t* data, std::size_t n)
{
	std::unique_ptr<unsigned char[]> bytes(new unsigned char[n]);
	if (n > 0)
		std::memcpy(bytes.get(), data, n);
	return bytes;
}

#endif
