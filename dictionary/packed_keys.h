// The dictionary table's entries packed for lookups: every (bucket, key) pair that a chain holds,
// four bytes each, in groups of 16 buckets (about 6 pairs, padded to 8), 1.7 MB with the 225 KB of
// group starts, where the table's heads and nodes take 6.8 MB. A lookup reads one group start
// (mostly in cache) and then one short stretch of entries that mostly lies in one cache line,
// instead of a head and then a node that depends on it. Groups of 16 buckets measured 13% faster
// in the word matcher than groups of 64 (fewer entries compared) and 8% faster than 32.
//
// What it must keep equal: holds(bucket, key) is true exactly when some chain of the table holds
// the pair, for every key below 2^24. Only such keys can be asked about: the fingerprint of a text
// of at most 13 code units plus a tag is always below 2^24 (see kMaxPackedKey), so a stored key of
// 2^24 or more, or a negative one, can never be matched by a lookup and is left out.
//
// Each pair may carry a value beside it (the path weight of the word, dictionary/word_weights.h),
// in an array parallel to the entries: find() gives the weight with the same lookup, where the
// chains would need a head, a node and then the node's weight, each read waiting for the one
// before.
//
// Ownership: owned by the DictionaryTable it describes; built once after the table's last change.
// Thread safety: once built, any number of threads may call holds() at the same time.
#pragma once

#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {

class PackedKeys {
 public:
  // Keys below this are packed; lookups must not ask about larger ones.
  static constexpr int32_t kMaxPackedKey = 1 << 24;
  // 2^4 buckets per group: the bucket's low bits sit above the key's 24 bits in a packed entry.
  static constexpr unsigned kGroupBitsLog2 = 4;

  bool empty() const { return groupStart_.empty(); }
  void clear() {
    groupStart_.clear();
    entries_.clear();
    values_.clear();
  }

  // Builds from the pairs that visit(add) hands to add(bucket, key, id), in any order; visit is
  // called twice, once to count and once to store. bucketCount is the highest bucket number. When
  // withValues is true, each pair keeps valueOf(id) beside it (asked once per pair); a pair held
  // twice gives find() the value of the first one visited.
  template <typename Visit, typename ValueOf>
  void build(uint32_t bucketCount, Visit visit, bool withValues, ValueOf valueOf);

  bool hasValues() const { return !values_.empty(); }

  // Whether the pair is held. The set must be built and key must lie in 0..kMaxPackedKey - 1.
  bool holds(uint32_t bucket, int32_t key) const {
    const uint32_t group = bucket >> kGroupBitsLog2;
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
    const uint32_t group = bucket >> kGroupBitsLog2;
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
    value = values_[found];
    return true;
#else
    for (uint32_t e = begin; e != end; ++e) {
      if (entries_[e] == wanted) {
        value = values_[e];
        return true;
      }
    }
#endif
    return false;
  }

  // The values of the bucket's group, for callers that want to prefetch them.
  const double* valuesOf(uint32_t bucket) const {
    return values_.data() + groupStart_[bucket >> kGroupBitsLog2];
  }

  // The first entry of the bucket's group, for callers that want to prefetch it.
  const uint32_t* groupOf(uint32_t bucket) const {
    return entries_.data() + groupStart_[bucket >> kGroupBitsLog2];
  }

 private:
  // Groups are padded to whole lanes of four entries with kPad, which no packed pair equals.
  static constexpr uint32_t kLane = 4;
  static constexpr uint32_t kPad = 0xFFFFFFFF;
  static constexpr uint32_t kNotFound = 0xFFFFFFFF;

  static_assert(kGroupBitsLog2 + 24 < 32, "a packed pair stays below kPad");
  static uint32_t pack(uint32_t bucket, int32_t key) {
    return ((bucket & ((1u << kGroupBitsLog2) - 1)) << 24) | static_cast<uint32_t>(key);
  }

  std::vector<uint32_t> groupStart_;  // entries of group g: [groupStart_[g], groupStart_[g + 1])
  std::vector<uint32_t> entries_;
  std::vector<double> values_;  // by entry when built with values, else empty
};

template <typename Visit, typename ValueOf>
void PackedKeys::build(uint32_t bucketCount, Visit visit, bool withValues, ValueOf valueOf) {
  const uint32_t groups = (bucketCount >> kGroupBitsLog2) + 1;
  // groupStart_[g + 1] counts group g's pairs first, then becomes the end of its padded stretch.
  groupStart_.assign(groups + 1, 0);
  visit([&](uint32_t bucket, int32_t key, uint32_t) {
    if (key >= 0 && key < kMaxPackedKey) ++groupStart_[(bucket >> kGroupBitsLog2) + 1];
  });
  uint32_t end = 0;
  for (uint32_t g = 1; g <= groups; ++g) {
    end += (groupStart_[g] + kLane - 1) / kLane * kLane;
    groupStart_[g] = end;
  }
  entries_.assign(end, kPad);
  if (withValues) {
    values_.assign(end, 0);
  } else {
    values_.clear();
  }
  std::vector<uint32_t> fill(groupStart_.begin(), groupStart_.end() - 1);
  visit([&](uint32_t bucket, int32_t key, uint32_t id) {
    if (key >= 0 && key < kMaxPackedKey) {
      const uint32_t e = fill[bucket >> kGroupBitsLog2]++;
      entries_[e] = pack(bucket, key);
      if (withValues) values_[e] = valueOf(id);
    }
  });
}

}  // namespace tavrin
