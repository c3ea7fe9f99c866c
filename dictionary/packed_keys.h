// The dictionary table's entries packed for lookups: every (bucket, key) pair that a chain holds,
// four bytes each, in groups of 16 buckets (about 6 pairs, padded to 8; fewer buckets a group when
// there are many more words), 1.7 MB with the 225 KB of group starts for the base dictionary,
// where the table's heads and nodes take 6.8 MB. A lookup reads one group start
// (mostly in cache) and then one short stretch of entries that mostly lies in one cache line,
// instead of a head and then a node that depends on it. Groups of 16 buckets measured 13% faster
// in the word matcher than groups of 64 (fewer entries compared) and 8% faster than 32.
//
// What it must keep equal: holds(bucket, key) is true exactly when some chain of the table holds
// the pair, for every key below 2^24. Only such keys can be asked about: the fingerprint of a text
// of at most 13 code units plus a tag is always below 2^24 (see kMaxPackedKey), so a stored key of
// 2^24 or more, or a negative one, can never be matched by a lookup and is left out.
//
// Each pair may carry a value (the path weight of the word, dictionary/word_weights.h): the number
// of its value among the distinct values, in an array parallel to the entries, 16 bits each when
// every number fits (0.9 MB, where a double per pair took 3.4 MB), and the distinct values in a
// table of their own, a few thousand doubles that stay in cache. find() gives the value with the
// same lookup, where the chains would need a head, a node and then the node's weight, each read
// waiting for the one before; a caller that reads the numbers ahead with the entries (numbersOf)
// keeps the read of a found word's number from waiting for that of its entry.
//
// Ownership: owned by the DictionaryTable it describes; built once after the table's last change.
// Thread safety: once built, any number of threads may call holds() at the same time.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {

class LookupImage;

class PackedKeys {
 public:
  // Keys below this are packed; lookups must not ask about larger ones.
  static constexpr int32_t kMaxPackedKey = 1 << 24;
  // At most 2^4 buckets per group: the bucket's low bits sit above the key's 24 bits in a packed
  // entry. A set of many more pairs than the base dictionary's (a million words added) takes
  // smaller groups, so that a group still holds about 6 pairs: with groups of 16 buckets it held
  // about 24, and the word matcher compared four times as many and read two or three cache lines
  // for each question instead of one.
  static constexpr unsigned kMaxGroupBitsLog2 = 4;
  static constexpr uint32_t kMaxPairsPerGroup = 8;  // on average, for the group size chosen

  bool empty() const { return groupStart_.empty(); }
  void clear() {
    groupStart_.clear();
    entries_.clear();
    narrow_.clear();
    wide_.clear();
    values_.clear();
  }

  // Builds from the pairs that visit(add) hands to add(bucket, key, id), in any order; visit is
  // called twice, once to count and once to store. bucketCount is the highest bucket number. When
  // `values` is not empty, each pair keeps the value values[numberOf(id)] (numberOf is asked once
  // per pair and must answer below values.size()); a pair held twice gives find() the value of the
  // first one visited.
  template <typename Visit, typename NumberOf>
  void build(uint32_t bucketCount, Visit visit, std::vector<double> values, NumberOf numberOf);

  bool hasValues() const { return !values_.empty(); }

  // Whether the pair is held. The set must be built and key must lie in 0..kMaxPackedKey - 1.
  bool holds(uint32_t bucket, int32_t key) const {
    const uint32_t group = bucket >> groupBits_;
    const uint32_t wanted = pack(bucket, key);
    const uint32_t* entry = entries_.data() + groupStart_[group];
    const uint32_t* end = entries_.data() + groupStart_[group + 1];
#if defined(__SSE2__)
    const __m128i w = _mm_set1_epi32(static_cast<int32_t>(wanted));
    __m128i any = _mm_setzero_si128();
    for (; entry != end; entry += kLane) {
      any = _mm_or_si128(
          any, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entry)), w));
    }
    return _mm_movemask_epi8(any) != 0;
#else
    for (; entry != end; ++entry) {
      if (*entry == wanted) return true;
    }
    return false;
#endif
  }

  // Whether the pair is held, as holds() says, and then its value in `value` (left as it is when
  // not). The set must be built with values, and key must lie in 0..kMaxPackedKey - 1.
  bool find(uint32_t bucket, int32_t key, double& value) const {
    const uint32_t group = bucket >> groupBits_;
    const uint32_t wanted = pack(bucket, key);
    const uint32_t begin = groupStart_[group];
    const uint32_t end = groupStart_[group + 1];
#if defined(__SSE2__)
    // No branch on which lane holds the pair: where it lies is not predictable.
    const __m128i w = _mm_set1_epi32(static_cast<int32_t>(wanted));
    uint32_t found = kNotFound;
    for (uint32_t e = begin; e != end; e += kLane) {
      const __m128i lane = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries_.data() + e));
      const auto bits =
          static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lane, w))));
      const uint32_t at = e + static_cast<uint32_t>(__builtin_ctz(bits | 16u));
      found = bits != 0 && found == kNotFound ? at : found;
    }
    if (found == kNotFound) return false;
    value = valueOf(found);
    return true;
#else
    for (uint32_t e = begin; e != end; ++e) {
      if (entries_[e] == wanted) {
        value = valueOf(e);
        return true;
      }
    }
#endif
    return false;
  }

  // Where the numbers of the values of the bucket's group lie, for callers of find() that want to
  // prefetch them (the set must be built with values).
  const void* numbersOf(uint32_t bucket) const {
    const uint32_t e = groupStart_[bucket >> groupBits_];
    return wide_.empty() ? static_cast<const void*>(narrow_.data() + e)
                         : static_cast<const void*>(wide_.data() + e);
  }

  // The first entry of the bucket's group, for callers that want to prefetch it.
  const uint32_t* groupOf(uint32_t bucket) const {
    return entries_.data() + groupStart_[bucket >> groupBits_];
  }

 private:
  friend class LookupImage;  // reads and writes it whole (dictionary/lookup_file.h)
  // Groups are padded to whole lanes of four entries with kPad, which no packed pair equals.
  static constexpr uint32_t kLane = 4;
  static constexpr uint32_t kPad = 0xFFFFFFFF;
  static constexpr uint32_t kNotFound = 0xFFFFFFFF;

  static_assert(kMaxGroupBitsLog2 + 24 < 32, "a packed pair stays below kPad");
  uint32_t pack(uint32_t bucket, int32_t key) const {
    return ((bucket & ((1u << groupBits_) - 1)) << 24) | static_cast<uint32_t>(key);
  }

  unsigned groupBits_ = kMaxGroupBitsLog2;  // log2 of the buckets in a group

  std::vector<uint32_t> groupStart_;  // entries of group g: [groupStart_[g], groupStart_[g + 1])
  // The value of entry e, which holds a pair.
  double valueOf(uint32_t e) const {
    return values_[wide_.empty() ? narrow_[e] : wide_[e]];
  }

  std::vector<uint32_t> entries_;
  // With values: the number in values_ of entry e's value, as narrow_[e] when every number fits in
  // 16 bits, else as wide_[e]; the other array is empty (both are without values).
  std::vector<uint16_t> narrow_;
  std::vector<uint32_t> wide_;
  std::vector<double> values_;
};

template <typename Visit, typename NumberOf>
void PackedKeys::build(uint32_t bucketCount, Visit visit, std::vector<double> values,
                       NumberOf numberOf) {
  const bool withValues = !values.empty();
  const bool narrow = values.size() <= 0x10000;
  // Counted in groups of the largest size first, so that the count also chooses the size.
  std::vector<uint32_t> largest((bucketCount >> kMaxGroupBitsLog2) + 2, 0);
  uint64_t pairs = 0;
  visit([&](uint32_t bucket, int32_t key, uint32_t) {
    if (key >= 0 && key < kMaxPackedKey) {
      ++largest[(bucket >> kMaxGroupBitsLog2) + 1];
      ++pairs;
    }
  });
  groupBits_ = kMaxGroupBitsLog2;
  while (groupBits_ > 0 &&
         (pairs << groupBits_) > uint64_t{kMaxPairsPerGroup} * (uint64_t{bucketCount} + 1)) {
    --groupBits_;
  }
  const uint32_t groups = (bucketCount >> groupBits_) + 1;
  // groupStart_[g + 1] counts group g's pairs first, then becomes the end of its padded stretch.
  if (groupBits_ == kMaxGroupBitsLog2) {
    groupStart_ = std::move(largest);
  } else {
    groupStart_.assign(groups + 1, 0);
    visit([&](uint32_t bucket, int32_t key, uint32_t) {
      if (key >= 0 && key < kMaxPackedKey) ++groupStart_[(bucket >> groupBits_) + 1];
    });
  }
  uint32_t end = 0;
  for (uint32_t g = 1; g <= groups; ++g) {
    end += (groupStart_[g] + kLane - 1) / kLane * kLane;
    groupStart_[g] = end;
  }
  entries_.assign(end, kPad);
  narrow_.assign(withValues && narrow ? end : 0, 0);
  wide_.assign(withValues && !narrow ? end : 0, 0);
  values_ = std::move(values);
  std::vector<uint32_t> fill(groupStart_.begin(), groupStart_.end() - 1);
  visit([&](uint32_t bucket, int32_t key, uint32_t id) {
    if (key >= 0 && key < kMaxPackedKey) {
      const uint32_t e = fill[bucket >> groupBits_]++;
      entries_[e] = pack(bucket, key);
      if (withValues) {
        if (narrow) {
          narrow_[e] = static_cast<uint16_t>(numberOf(id));
        } else {
          wide_[e] = numberOf(id);
        }
      }
    }
  });
}

}  // namespace tavrin
