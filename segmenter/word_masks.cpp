#include "segmenter/word_masks.h"

#include <algorithm>

#include "dictionary/prefix_hashes.h"
#include "dictionary/prefix_hashes_x8.h"

namespace tavrin {

// The packed keys hold only keys below 2^24: the largest key a prefix can have (all three
// fingerprint accumulators 255, 13 code units, any tag) lies below it.
static_assert(255 * 65536 + 255 * 127 + 255 + (2 * kMaxHashedPrefix - 1) + 255 <
              PackedKeys::kMaxPackedKey);
static_assert(kMaxHashedPrefix < 16, "a mask holds one bit per length");

namespace {

// A prefix that the filter passed, waiting for the exact answer.
struct Candidate {
  uint32_t bucket;
  int32_t key;
  uint16_t position;
  uint16_t length;
};

// At most this many prefixes of a run are asked about.
constexpr std::size_t kMaxCandidates = kMaxMaskedRun * (kMaxHashedPrefix - 1);

// Sets the bits of the candidates that the packed keys hold. Every group is asked for before any
// is compared, so that the reads overlap even where a comparison's loop ends on a mispredicted
// branch.
[[gnu::always_inline]] inline void resolveCandidates(const PackedKeys& packed,
                                                     const Candidate* candidates, std::size_t count,
                                                     uint16_t* masks) {
  for (std::size_t k = 0; k < count; ++k) __builtin_prefetch(packed.groupOf(candidates[k].bucket));
  for (std::size_t k = 0; k < count; ++k) {
    const Candidate& c = candidates[k];
    masks[c.position] |= static_cast<uint16_t>(packed.holds(c.bucket, c.key)) << c.length;
  }
}

// Without the fast lookup (a table changed since its load): the chains, as hmx walks them.
void wordMasksByChains(const DictionaryTable& dictionary, std::u16string_view run,
                       uint16_t* masks) {
  const int32_t* heads = dictionary.bucketHeads.data();
  const KeyNode* nodes = dictionary.keyNodes.data();
  const std::size_t n = run.size();
  PrefixHashes h;
  for (std::size_t q = 0; q < n; ++q) {
    const std::size_t w = std::min(kMaxHashedPrefix, n - q);
    hashPrefixes(run.substr(q, w), wordTag, h);
    uint16_t mask = 0;
    for (std::size_t len = 2; len <= w; ++len) {
      for (int32_t node = heads[h.bucket[len]]; node > 0; node = nodes[node].next) {
        if (nodes[node].key == h.key[len]) {
          mask |= static_cast<uint16_t>(1u << len);
          break;
        }
      }
    }
    masks[q] = mask;
  }
}

#if defined(TAVRIN_HAVE_X8_HASHES)
#define TAVRIN_WORD_MASKS_X8 1

// The masks with the prefixes of eight start positions hashed at a time (dictionary/
// prefix_hashes_x8.h); the filter is then asked about each prefix that lies in the run. Asking the
// filter eight prefixes at a time too (a vector gather) measured slower: most lanes hold no prefix
// of a short run, and the gathers cost more than the loads they replace. Over the queued runs of
// the bench corpora this path takes 11% (prose) and 18% (technical text) less time than the scalar
// one (bench/word_masks_bench, best of 30 interleaved rounds).
__attribute__((target("avx2"))) void wordMasksX8(const DictionaryTable& dictionary,
                                                 std::u16string_view run, uint16_t* masks) {
  const LookupFilter& filter = dictionary.lookupFilter();
  const std::size_t n = run.size();
  // The run and then zeros, so that every lane can load its units.
  char16_t units[kMaxMaskedRun + 8 + kMaxHashedPrefix];
  std::copy(run.begin(), run.end(), units);
  std::fill(units + n, units + n + 8 + kMaxHashedPrefix, u'\0');
  std::fill(masks, masks + n, uint16_t{0});
  Candidate candidates[kMaxCandidates];
  std::size_t count = 0;
  PrefixHashesX8 h;
  for (std::size_t q0 = 0; q0 < n; q0 += 8) {
    const std::size_t longest = std::min(kMaxHashedPrefix, n - q0);
    hashPrefixesX8(units + q0, longest, wordTag, h);
    const std::size_t lanes = std::min<std::size_t>(8, n - q0);
    for (std::size_t i = 0; i < lanes; ++i) {
      const std::size_t w = std::min(kMaxHashedPrefix, n - q0 - i);
      for (std::size_t len = 2; len <= w; ++len) {
        candidates[count] = {h.bucket[len][i], h.key[len][i], static_cast<uint16_t>(q0 + i),
                             static_cast<uint16_t>(len)};
        count += filter.mayHold(h.bucket[len][i], h.key[len][i]);
      }
    }
  }
  resolveCandidates(dictionary.packedKeys(), candidates, count, masks);
}
#endif

}  // namespace

void wordMasksScalar(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks) {
  const std::size_t n = run.size();
  if (!dictionary.fastLookupReady()) {
    wordMasksByChains(dictionary, run, masks);
    return;
  }
  const LookupFilter& filter = dictionary.lookupFilter();
  // First every prefix through the filter, then the exact answer for those it passed: the reads of
  // the packed keys do not wait for each other.
  Candidate candidates[kMaxCandidates];
  std::size_t count = 0;
  PrefixHashes h;
  for (std::size_t q = 0; q < n; ++q) {
    masks[q] = 0;
    const std::size_t w = std::min(kMaxHashedPrefix, n - q);
    hashPrefixes(run.substr(q, w), wordTag, h);
    for (std::size_t len = 2; len <= w; ++len) {
      candidates[count] = {h.bucket[len], h.key[len], static_cast<uint16_t>(q),
                           static_cast<uint16_t>(len)};
      count += filter.mayHold(h.bucket[len], h.key[len]);
    }
  }
  resolveCandidates(dictionary.packedKeys(), candidates, count, masks);
}

void wordMasks(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks) {
#if defined(TAVRIN_WORD_MASKS_X8)
  static const bool avx2 = cpuHasAvx2();
  if (avx2 && dictionary.fastLookupReady()) {
    wordMasksX8(dictionary, run, masks);
    return;
  }
#endif
  wordMasksScalar(dictionary, run, masks);
}

RunWords::RunWords(const DictionaryTable& dictionary, std::u16string_view run)
    : dictionary_(dictionary),
      run_(run),
      masked_(run.size() <= kMaxMaskedRun && run.find(u' ') == std::u16string_view::npos) {
  if (masked_) wordMasks(dictionary, run, masks_);
}

}  // namespace tavrin
