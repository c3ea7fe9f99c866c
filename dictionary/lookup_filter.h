// A bit filter over the (bucket, key) pairs that the dictionary table holds, built beside the table
// after it is loaded. The table is 6.8 MB and does not stay in a core's cache, so asking it about a
// text costs one or two cache misses; the word matcher asks about every prefix of a 12-character
// window and most of those are not words. The filter is 256 KB, small enough to stay in L2, and
// answers "no" for more than four in five of those prefixes (on the bench corpora about 17% pass,
// 3% being words) without touching the table.
//
// What it must keep equal: mayHold() is true for every pair that some chain of the table holds (a
// filter never says no to a word that is present); it may be true for other pairs too, and the
// caller then asks the table itself. It knows nothing of texts: the caller hashes them.
//
// Ownership: owned by the DictionaryTable it describes; built once after the table's last change.
// Thread safety: once built, any number of threads may call mayHold() at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {

class LookupFilter {
 public:
  // 2^21 bits: with the shipped dictionary's 349,000 entries about 15% of the bits are set.
  static constexpr unsigned kBitsLog2 = 21;

  bool empty() const { return words_.empty(); }
  void clear() { words_.clear(); }

  // Starts an empty filter of the fixed size, ready for add().
  void reset() { words_.assign(std::size_t{1} << (kBitsLog2 - 6), 0); }

  void add(uint32_t bucket, int32_t key) {
    const uint64_t bit = bitOf(bucket, key);
    words_[bit >> 6] |= uint64_t{1} << (bit & 63);
  }

  // False only when no chain of the table holds the pair. The filter must not be empty.
  bool mayHold(uint32_t bucket, int32_t key) const {
    const uint64_t bit = bitOf(bucket, key);
    return (words_[bit >> 6] >> (bit & 63)) & 1;
  }

 private:
  // Multiplicative hashing of the pair: the top bits of the product depend on all 64 input bits.
  static uint64_t bitOf(uint32_t bucket, int32_t key) {
    const uint64_t pair = (uint64_t{bucket} << 32) | static_cast<uint32_t>(key);
    return (pair * 0x9E3779B97F4A7C15ull) >> (64 - kBitsLog2);
  }

  std::vector<uint64_t> words_;
};

}  // namespace tavrin
