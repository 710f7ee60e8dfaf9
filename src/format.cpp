#include "format.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The checksum is the sum of the data section's bytes modulo 65536; wider
// sums are cut to 16 bits once, which gives the same result as wrapping at
// each byte. psadbw adds 16 or 32 bytes a step, where a plain loop adds
// about four.
#if defined(__x86_64__)
uint64_t
sumsse2(const unsigned char* p, size_t n)
{
	const __m128i zero = _mm_setzero_si128();
	__m128i total = zero;
	size_t i = 0;
	for (; i + 16 <= n; i += 16) {
		__m128i bytes =
		    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
		total = _mm_add_epi64(total, _mm_sad_epu8(bytes, zero));
	}
	uint64_t sum = static_cast<uint64_t>(_mm_cvtsi128_si64(total)) +
	    static_cast<uint64_t>(
	        _mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
	for (; i < n; i++)
		sum += p[i];
	return sum;
}

__attribute__((target("avx2"))) uint64_t
sumavx2(const unsigned char* p, size_t n)
{
	const __m256i zero = _mm256_setzero_si256();
	__m256i total = zero;
	size_t i = 0;
	for (; i + 32 <= n; i += 32) {
		__m256i bytes =
		    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
		total = _mm256_add_epi64(total, _mm256_sad_epu8(bytes, zero));
	}
	__m128i half = _mm_add_epi64(
	    _mm256_castsi256_si128(total), _mm256_extracti128_si256(total, 1));
	uint64_t sum = static_cast<uint64_t>(_mm_cvtsi128_si64(half)) +
	    static_cast<uint64_t>(
	        _mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
	for (; i < n; i++)
		sum += p[i];
	return sum;
}
#endif

} // namespace

uint16_t
checksum(const unsigned char* p, size_t n, uint16_t sum)
{
#if defined(__x86_64__)
	if (n >= 64)
		return static_cast<uint16_t>(sum +
		    (__builtin_cpu_supports("avx2") ? sumavx2(p, n)
		                                    : sumsse2(p, n)));
#endif
	uint64_t total = sum;
	for (size_t i = 0; i < n; i++)
		total += p[i];
	return static_cast<uint16_t>(total);
}
