// Drives unzip on any bytes: it may not crash or read outside what it was
// given (the sanitizers watch), and what it takes out must be what the
// archive says: every calculator file of the size and CRC-32 its directory
// gives, within the bounds, and nothing taken out of a member it faults.

#include "fuzz.h"
#include "inspect.h"
#include "unzip.h"
#include "zip.h"

#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
	auto bytes = copyof(data, size);

	Unzipped u = unzip(bytes.get(), size);
	check(u.opened == Opened::done || u.found.empty(),
	    "members of an archive that could not be opened");
	check(u.found.size() <= mostmembers, "more members than allowed");
	std::uint64_t taken = 0;
	for (const Found& f : u.found) {
		const auto* p =
		    reinterpret_cast<const unsigned char*>(f.bytes.data());
		check(
		    f.bytes.empty() || (f.calculator && f.fault == Fault::none),
		    "bytes of a member that is not a calculator file taken out");
		if (!f.calculator)
			continue;
		check(f.fault == Fault::none, "a calculator file with a fault");
		check(
		    f.bytes.size() == f.size, "not the size the archive says");
		check(f.size <= mostmember, "a member past the bound");
		check(crc32(p, f.bytes.size()) == f.crc,
		    "not the CRC-32 the archive says");
		check(inspect(p, f.bytes.size()).family != Family::unknown,
		    "not a calculator file");
		taken += f.size;
	}
	check(taken <= mostunpacked, "more taken out than allowed");
	return 0;
}
