/*
 * Mixes 32-byte blocks into four lanes, folds the lanes into one value, then mixes in the size and
 * leftover bytes before a final scramble.
 */
#include "dictionary/content_hash.h"

#include <bit>
#include <cstring>

namespace tavrin {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;

// memcpy because p may have any alignment; the word takes the machine's byte order.
uint64_t load64(const unsigned char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

uint64_t round(uint64_t lane, uint64_t word) {
  return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

}  // namespace

uint64_t contentHash(const void* data, std::size_t size, uint64_t seed) {
  const auto* p = static_cast<const unsigned char*>(data);
  uint64_t lane[4] = {seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1};
  std::size_t k = 0;
  // For 70 bytes, two blocks leave k at 64, no 8-byte word fits, and six single bytes follow.
  for (; k + 32 <= size; k += 32) {
    for (int j = 0; j < 4; ++j) lane[j] = round(lane[j], load64(p + k + 8 * j));
  }
  uint64_t h = std::rotl(lane[0], 1) + std::rotl(lane[1], 7) + std::rotl(lane[2], 12) +
               std::rotl(lane[3], 18);
  for (int j = 0; j < 4; ++j) h = (h ^ round(0, lane[j])) * kPrime1 + kPrime3;
  h += size;
  for (; k + 8 <= size; k += 8) h = std::rotl(h ^ round(0, load64(p + k)), 27) * kPrime1 + kPrime3;
  for (; k < size; ++k) h = std::rotl(h ^ (p[k] * kPrime3), 11) * kPrime1;
  // Multiplying carries changes only towards higher bits; the shifts bring them back down.
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return h;
}

}  // namespace tavrin
