// The two string hashes through which tavrin identifies every text: m2c, the bucket hash, and m2d,
// the fingerprint. Both work on the UTF-16LE byte image of the text (two bytes per code unit, low
// byte first) and must be reproduced bit for bit, because the dictionary files store values made
// with them.
//
// Ownership: none; pure functions.
// Thread safety: may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrin {

// Bucket hash, 0..16,777,215 for texts of at most 16,383 code units. Longer texts are hashed with a
// 32-bit byte count; the result is then still deterministic and never negative.
int32_t m2c(std::u16string_view ss);

// Fingerprint: depends on the length and on the XOR of the bytes in three interleaved classes.
int32_t m2d(std::u16string_view ss);

// The slot of a text in a table of `size` slots, 1-based: (m2c mod size) + 1.
inline uint32_t hashSlot(int32_t bucketHash, uint32_t size) {
  return static_cast<uint32_t>(bucketHash) % size + 1;
}

}  // namespace tavrin
