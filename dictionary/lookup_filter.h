// A Bloom filter over the (bucket, key) pairs that the dictionary table holds, built beside the
// table after it is loaded. The table is 6.8 MB and does not stay in a core's cache, so asking it
// about a text costs one or two cache misses; the word matcher asks about every prefix of a
// 12-character window and most of those are not words. The filter is 256 KB, small enough to stay
// in L2, and answers "no" for nine in ten of those prefixes without touching anything else (on the
// bench corpora about 10% pass, 2-3% being words). Each pair sets two bits of one 64-bit word, so
// a question is one read: with one bit per pair 17% passed and the word matcher's dictionary reads
// took about 5% longer (bench: wordMasks over the runs of the 20 MB prose).
//
// Its size follows the words: at least 2^21 bits (what the base dictionary has always had), and
// 5 bits or more per pair, so that a dictionary of a million words more lets about as few prefixes
// through as the base one (with 2^21 bits for 1.35 million pairs about half would pass).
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

class LookupImage;

class LookupFilter {
 public:
  // The fewest bits: 2^21 in 64-bit words; each pair sets two bits of one word (one memory read per
  // question).
  static constexpr unsigned kMinBitsLog2 = 21;

  bool empty() const { return words_.empty(); }
  void clear() { words_.clear(); }

  // Starts an empty filter sized for `pairs` pairs, ready for add().
  void reset(std::size_t pairs) {
    bitsLog2_ = bitsLog2For(pairs);
    words_.assign(std::size_t{1} << (bitsLog2_ - 6), 0);
  }
  // The log2 of the bits that reset() gives a filter for `pairs` pairs.
  static unsigned bitsLog2For(std::size_t pairs) {
    unsigned bits = kMinBitsLog2;
    while ((std::size_t{1} << bits) < pairs * 5 && bits < 34) ++bits;
    return bits;
  }

  void add(uint32_t bucket, int32_t key) {
    const uint64_t h = mix(bucket, key);
    words_[wordOf(h)] |= bitsOf(h);
  }

  // The pair as one number: the bucket in the high half, the key's bits in the low one.
  static uint64_t pairOf(uint32_t bucket, int32_t key) {
    return (uint64_t{bucket} << 32) | static_cast<uint32_t>(key);
  }

  // False only when no chain of the table holds the pair. The filter must not be empty.
  bool mayHold(uint32_t bucket, int32_t key) const { return probe().mayHold(bucket, key); }

  // The filter's words and shifts by value, for a loop that asks about many pairs: kept in
  // registers, they are not read again after every store the loop makes (the compiler cannot tell
  // that the loop's stores leave the filter alone). Valid while the filter is unchanged.
  struct Probe {
    const uint64_t* words;
    unsigned wordShift;   // the word number is the top bits of the mix
    unsigned firstShift;  // the two bit numbers are the six bits under it, and the six under those
    unsigned secondShift;

    bool mayHold(uint32_t bucket, int32_t key) const { return mayHoldPair(pairOf(bucket, key)); }
    // The same for pairOf(bucket, key).
    bool mayHoldPair(uint64_t pair) const {
      const uint64_t h = pair * kMix;
      const uint64_t bits =
          (uint64_t{1} << ((h >> firstShift) & 63)) | (uint64_t{1} << ((h >> secondShift) & 63));
      return (words[h >> wordShift] & bits) == bits;
    }
  };
  Probe probe() const {
    const unsigned below = 64 - (bitsLog2_ - 6);  // the bits under the word number
    return Probe{words_.data(), below, below - 6, below - 12};
  }

 private:
  // Multiplicative hashing of the pair: the top bits of the product depend on all 64 input bits,
  // and the word and both bit numbers are all taken from them.
  static constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
  static uint64_t mix(uint32_t bucket, int32_t key) { return pairOf(bucket, key) * kMix; }
  std::size_t wordOf(uint64_t h) const {
    return static_cast<std::size_t>(h >> (64 - (bitsLog2_ - 6)));
  }
  uint64_t bitsOf(uint64_t h) const {
    const Probe p = probe();
    return (uint64_t{1} << ((h >> p.firstShift) & 63)) |
           (uint64_t{1} << ((h >> p.secondShift) & 63));
  }

  friend class LookupImage;  // reads and writes it whole (dictionary/lookup_file.h)
  unsigned bitsLog2_ = kMinBitsLog2;
  std::vector<uint64_t> words_;
};

}  // namespace tavrin
