#include "segmenter/word_masks.h"

#include <algorithm>

#include "dictionary/prefix_hashes.h"

namespace tavrin {

// The packed keys hold only keys below 2^24: the largest key a prefix can have (all three
// fingerprint accumulators 255, 13 code units, any tag) lies below it.
static_assert(255 * 65536 + 255 * 127 + 255 + (2 * kMaxHashedPrefix - 1) + 255 <
              PackedKeys::kMaxPackedKey);

namespace {

// A prefix that the filter passed, waiting for the exact answer.
struct Candidate {
  uint32_t bucket;
  int32_t key;
  uint16_t position;
  uint16_t length;
};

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

}  // namespace

void wordMasks(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks) {
  static_assert(kMaxHashedPrefix < 16, "a mask holds one bit per length");
  const std::size_t n = run.size();
  if (!dictionary.fastLookupReady()) {
    wordMasksByChains(dictionary, run, masks);
    return;
  }
  const LookupFilter& filter = dictionary.lookupFilter();
  const PackedKeys& packed = dictionary.packedKeys();

  // First every prefix through the filter, then the exact answer for those it passed: the reads of
  // the packed keys do not wait for each other.
  Candidate candidates[kMaxMaskedRun * (kMaxHashedPrefix - 1)];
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
  // Ask for every group before comparing any, so that the reads overlap even where a comparison's
  // loop ends on a mispredicted branch.
  for (std::size_t k = 0; k < count; ++k) __builtin_prefetch(packed.groupOf(candidates[k].bucket));
  for (std::size_t k = 0; k < count; ++k) {
    const Candidate& c = candidates[k];
    masks[c.position] |= static_cast<uint16_t>(packed.holds(c.bucket, c.key)) << c.length;
  }
}

RunWords::RunWords(const DictionaryTable& dictionary, std::u16string_view run)
    : dictionary_(dictionary),
      run_(run),
      masked_(run.size() <= kMaxMaskedRun && run.find(u' ') == std::u16string_view::npos) {
  if (masked_) wordMasks(dictionary, run, masks_);
}

}  // namespace tavrin
