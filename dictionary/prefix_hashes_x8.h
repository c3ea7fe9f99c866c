// The bucket and key of every prefix (up to kMaxHashedPrefix code units) of eight neighbouring
// start positions at once, with AVX2, for the word matcher's masks: the same numbers as
// hashPrefixes (dictionary/prefix_hashes.h) gives for each position alone.
//
// Why it can be done lane by lane: which accumulator a byte feeds, and whether a prefix ending at a
// unit has a tail, depend only on the unit's offset in the window, not on where the window starts.
// So lane i hashes the window that starts at position i; step t feeds every lane the unit at its
// own offset t, which for the eight lanes are eight neighbouring units, one unaligned load. Step t
// finishes the prefixes of length t + 1 of all eight positions.
//
// The bucket is m2c mod kBucketCount + 1. m2c of a prefix of at most 13 units lies below 2^24, so
// it is exact in single precision and its quotient is right but for a rounding up by one, which
// one correction takes back: no integer division in the vector unit.
//
// Only compiled for AVX2 (target attribute): callers must check cpuHasAvx2() first.
// Ownership: none. Thread safety: pure; may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dictionary/prefix_hashes.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TAVRIN_HAVE_X8_HASHES 1
#endif

namespace tavrin {

// Hashes of lengths 1..kMaxHashedPrefix of eight start positions: bucket[len][i] and key[len][i]
// for the prefix of length len of the window at position i.
struct PrefixHashesX8 {
  alignas(32) uint32_t bucket[kMaxHashedPrefix + 1][8];
  alignas(32) int32_t key[kMaxHashedPrefix + 1][8];
};

#if defined(TAVRIN_HAVE_X8_HASHES)

// AVX2, and BMI2 with it, whose shifts by a count in any register the callers' loops use beside
// the vector code (every CPU with AVX2 that the build meets has both).
inline bool cpuHasAvx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
}

namespace x8 {

#define TAVRIN_X8 __attribute__((target("avx2"), always_inline)) inline

TAVRIN_X8 __m256i bucketOf(__m256i h) {
  const __m256 quotient =
      _mm256_floor_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(h), _mm256_set1_ps(1.0f / kBucketCount)));
  const __m256i size = _mm256_set1_epi32(kBucketCount);
  __m256i r = _mm256_sub_epi32(h, _mm256_mullo_epi32(_mm256_cvttps_epi32(quotient), size));
  // A quotient one too large leaves r negative. Below 2^24 the rounded quotient is never one too
  // small (the tests try every value), so no correction the other way is needed.
  r = _mm256_add_epi32(r, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), r), size));
  return _mm256_add_epi32(r, _mm256_set1_epi32(1));
}

// x * 65536 + y * 127 + z + offset, the shape of both a group and a fingerprint.
TAVRIN_X8 __m256i combine(__m256i x, __m256i y, __m256i z, int32_t offset) {
  const __m256i y127 = _mm256_sub_epi32(_mm256_slli_epi32(y, 7), y);
  return _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(x, 16), y127),
                          _mm256_add_epi32(z, _mm256_set1_epi32(offset)));
}

TAVRIN_X8 __m256i loadUnits(const char16_t* units) {
  return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units)));
}

// Stores the hashes of the prefixes of length len whose m2c values are h and whose fingerprint
// accumulators are a, b and c.
TAVRIN_X8 void store(PrefixHashesX8& out, std::size_t len, __m256i a, __m256i b, __m256i c,
                     uint8_t tag, __m256i h) {
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.bucket[len]), bucketOf(h));
  _mm256_store_si256(reinterpret_cast<__m256i*>(out.key[len]),
                     combine(a, b, c, static_cast<int32_t>(2 * len - 1 + tag)));
}

#undef TAVRIN_X8

}  // namespace x8

// Fills out.bucket[1..steps] and out.key[1..steps] for the windows that start at units[0..7]:
// lane i reads units[i .. i + steps - 1], so units must hold steps + 7 readable code units. Lanes
// whose window would pass the end of the text get numbers for whatever the units there hold; the
// caller ignores them. steps must lie in 1..kMaxHashedPrefix.
__attribute__((target("avx2"), always_inline)) inline void hashPrefixesX8(const char16_t* units,
                                                                          std::size_t steps,
                                                                          uint8_t tag,
                                                                          PrefixHashesX8& out) {
  const __m256i byteMask = _mm256_set1_epi32(0xFF);
  __m256i a = _mm256_set1_epi32(255), b = _mm256_set1_epi32(127), c = _mm256_set1_epi32(63);
  __m256i groups = _mm256_setzero_si256();
  for (std::size_t t = 0; t < steps; t += 3) {
    const __m256i u0 = x8::loadUnits(units + t);
    const __m256i low0 = _mm256_and_si256(u0, byteMask), high0 = _mm256_srli_epi32(u0, 8);
    a = _mm256_xor_si256(a, low0);
    b = _mm256_xor_si256(b, high0);
    const __m256i tail0 =
        _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(low0, 7), low0), high0);
    x8::store(out, t + 1, a, b, c, tag, _mm256_xor_si256(groups, tail0));
    if (t + 1 == steps) break;
    const __m256i u1 = x8::loadUnits(units + t + 1);
    const __m256i low1 = _mm256_and_si256(u1, byteMask), high1 = _mm256_srli_epi32(u1, 8);
    c = _mm256_xor_si256(c, low1);
    a = _mm256_xor_si256(a, high1);
    groups = _mm256_xor_si256(groups, x8::combine(low0, high0, low1, static_cast<int32_t>(2 * t)));
    x8::store(out, t + 2, a, b, c, tag, _mm256_xor_si256(groups, high1));
    if (t + 2 == steps) break;
    const __m256i u2 = x8::loadUnits(units + t + 2);
    const __m256i low2 = _mm256_and_si256(u2, byteMask), high2 = _mm256_srli_epi32(u2, 8);
    b = _mm256_xor_si256(b, low2);
    c = _mm256_xor_si256(c, high2);
    groups =
        _mm256_xor_si256(groups, x8::combine(high1, low2, high2, static_cast<int32_t>(2 * t + 3)));
    x8::store(out, t + 3, a, b, c, tag, groups);
  }
}

#else

inline bool cpuHasAvx2() {
  return false;
}

#endif

}  // namespace tavrin
