// The format's shared pieces on their own: the checksum, against a plain
// sum, and the 16-bit fields.

#include "format.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

// Lengths on either side of the vectorised sum's steps of 16, 32 and 64
// bytes, from every start within a step, of bytes of every value, added
// to a sum already near its wrap.
TEST(Format, ChecksumIsTheSumModulo65536)
{
	std::vector<unsigned char> bytes(70000);
	for (std::size_t i = 0; i < bytes.size(); i++)
		bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
	const std::size_t lengths[] = {
	    0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 1000, bytes.size() - 33};
	for (std::size_t n : lengths) {
		for (std::size_t from = 0; from < 33; from += 8) {
			SCOPED_TRACE(n);
			SCOPED_TRACE(from);
			unsigned want = 65000;
			for (std::size_t i = from; i < from + n; i++)
				want = (want + bytes[i]) % 65536;
			EXPECT_EQ(
			    checksum(bytes.data() + from, n, 65000), want);
		}
	}
}

TEST(Format, SixteenBitFieldsLowByteFirst)
{
	unsigned char field[2];
	for (unsigned v : {0x0000u, 0x1234u, 0xFF00u, 0x00FFu, 0xFFFFu}) {
		putle16(field, v);
		EXPECT_EQ(field[0], v & 0xFF);
		EXPECT_EQ(field[1], v >> 8);
		EXPECT_EQ(le16(field), v);
	}
	putle16(field, 0x12345);
	EXPECT_EQ(le16(field), 0x2345u) << "bits past 16 are dropped";
}

} // namespace
