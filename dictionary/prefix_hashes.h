// The bucket and the key (fingerprint plus tag) of every prefix of a short text, in one pass over
// its code units, for lookups that ask about all prefixes of a window. Computing m2c and m2d of
// each prefix afresh would read the window once per prefix.
//
// What it must keep equal: bucket[len] is hashSlot(m2c(prefix), kBucketCount) and key[len] is
// m2d(prefix) + tag for the prefix of length len, for every len of 1..text.size(); the tests hold
// it to m2c and m2d.
//
// How: m2c XORs groups of three bytes of the UTF-16LE image (plus the group's byte offset) and then
// a tail of one or two bytes; m2d XORs the bytes into three accumulators by byte offset mod 3. Unit
// t holds bytes 2t (low) and 2t + 1 (high), so the pattern repeats every three units:
//   t mod 3 = 0: low -> A, high -> B; a prefix ending here has a tail of two bytes (low*127 + high)
//   t mod 3 = 1: low -> C, closing the group (low of t-1, high of t-1, low of t); high -> A;
//                a prefix ending here has a tail of one byte (high)
//   t mod 3 = 2: low -> B, high -> C, closing the group (high of t-1, low of t, high of t); no tail
// The loop takes three units a step, so no step asks which of the three it is.
//
// Ownership: none. Thread safety: pure; may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dictionary/table.h"

namespace tavrin {

// The longest text hashed here: the word matcher's longest window.
inline constexpr std::size_t kMaxHashedPrefix = 13;

struct PrefixHashes {
  uint32_t bucket[kMaxHashedPrefix + 1];  // index len: the prefix of that length; [0] unused
  int32_t key[kMaxHashedPrefix + 1];
};

// Fills out.bucket[1..n] and out.key[1..n] for n = text.size(), which must not exceed
// kMaxHashedPrefix. Unlike hm and hmx it does not trim spaces. Always inlined: out of line, the
// word matcher's dictionary reads over the 20 MB prose took about 5% longer.
[[gnu::always_inline]] inline void hashPrefixes(std::u16string_view text, uint8_t tag,
                                                PrefixHashes& out) {
  const uint32_t n = static_cast<uint32_t>(text.size());
  uint32_t groups = 0, a = 255, b = 127, c = 63;
  // Stores the hashes of the prefix of length len whose m2c value is h.
  const auto store = [&](uint32_t len, uint32_t h) {
    out.bucket[len] = h % static_cast<uint32_t>(kBucketCount) + 1;
    out.key[len] = static_cast<int32_t>(a * 65536 + b * 127 + c + (2 * len - 1) + tag);
  };
  for (uint32_t t = 0; t < n; t += 3) {
    const uint32_t low0 = text[t] & 0xFF, high0 = text[t] >> 8;
    a ^= low0;
    b ^= high0;
    store(t + 1, groups ^ (low0 * 127 + high0));
    if (t + 1 == n) break;
    const uint32_t low1 = text[t + 1] & 0xFF, high1 = text[t + 1] >> 8;
    c ^= low1;
    a ^= high1;
    groups ^= low0 * 65536 + high0 * 127 + low1 + 2 * t;
    store(t + 2, groups ^ high1);
    if (t + 2 == n) break;
    const uint32_t low2 = text[t + 2] & 0xFF, high2 = text[t + 2] >> 8;
    b ^= low2;
    c ^= high2;
    groups ^= high1 * 65536 + low2 * 127 + high2 + (2 * t + 3);
    store(t + 3, groups);
  }
}

}  // namespace tavrin
