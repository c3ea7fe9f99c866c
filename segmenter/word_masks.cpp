#include "segmenter/word_masks.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "dictionary/prefix_hashes.h"
#include "dictionary/prefix_hashes_x8.h"

namespace tavrin {

// The packed keys hold only keys below 2^24: the largest key a prefix can have (all three
// fingerprint accumulators 255, 13 code units, any tag) lies below it.
static_assert(255 * 65536 + 255 * 127 + 255 + (2 * kMaxHashedPrefix - 1) + 255 <
              PackedKeys::kMaxPackedKey);
static_assert(kMaxHashedPrefix < 16, "a mask holds one bit per length");

namespace {

// A prefix that the filter passed, waiting for the exact answer, in one number so that the loop
// over the prefixes makes one store for each: LookupFilter::pairOf(bucket, key), with the position
// in the key's unused bits 24..31 and the length in the bucket's unused bits 52..55 (a key is below
// 2^24, a bucket below 2^20).
class Candidate {
 public:
  Candidate() = default;
  // pair is LookupFilter::pairOf(bucket, key); lane is Candidate::lane(position).
  Candidate(uint64_t pair, uint64_t lane, std::size_t length)
      : packed_(pair | lane | uint64_t{length} << 52) {}
  static uint64_t lane(std::size_t position) { return uint64_t{position} << 24; }

  uint32_t bucket() const { return static_cast<uint32_t>(packed_ >> 32) & 0xFFFFF; }
  int32_t key() const { return static_cast<int32_t>(packed_ & 0xFFFFFF); }
  std::size_t position() const { return (packed_ >> 24) & 0xFF; }
  std::size_t length() const { return (packed_ >> 52) & 0xF; }

 private:
  uint64_t packed_;
};
static_assert(static_cast<uint32_t>(kBucketCount) < (1u << 20) &&
              PackedKeys::kMaxPackedKey <= (1 << 24));

// At most this many prefixes of a batch are asked about (single characters too, for the path).
constexpr std::size_t kMaxCandidates = kMaxMaskedBatch * kMaxHashedPrefix;

// Where the path's weights go: weights[q][len] for the word of length len at q, written only where
// the mask has the bit; null for the plain masks.
using WeightRows = double (*)[kMaxHashedPrefix + 1];

// Sets the bits of the candidates that the packed keys hold, and with `weights` their weights too.
// Every group is asked for before any is compared, so that the reads overlap even where a
// comparison's loop ends on a mispredicted branch.
template <bool kWeights>
[[gnu::always_inline]] inline void resolveCandidates(const PackedKeys& packed,
                                                     const Candidate* candidates, std::size_t count,
                                                     uint16_t* masks, WeightRows weights) {
  for (std::size_t k = 0; k < count; ++k) {
    __builtin_prefetch(packed.groupOf(candidates[k].bucket()));
    // The number of a word's weight is read once its entry is found; asked for now, the two reads
    // overlap instead of following each other.
    if constexpr (kWeights) __builtin_prefetch(packed.numbersOf(candidates[k].bucket()));
  }
  for (std::size_t k = 0; k < count; ++k) {
    const Candidate c = candidates[k];
    const std::size_t q = c.position(), len = c.length();
    if constexpr (kWeights) {
      masks[q] |= static_cast<uint16_t>(
          static_cast<uint16_t>(packed.find(c.bucket(), c.key(), weights[q][len])) << len);
    } else {
      masks[q] |= static_cast<uint16_t>(packed.holds(c.bucket(), c.key())) << len;
    }
  }
}

// The runs of a batch one after the other, followed by zeros so that every lane of the vector
// path can load its units; end[g] is where the run that holds position g ends.
struct BatchText {
  char16_t units[kMaxMaskedBatch + 8 + kMaxHashedPrefix];
  uint8_t end[kMaxMaskedBatch];
  std::size_t size = 0;

  BatchText(const std::u16string_view* runs, std::size_t count) {
    for (std::size_t r = 0; r < count; ++r) {
      std::copy(runs[r].begin(), runs[r].end(), units + size);
      const std::size_t runEnd = size + runs[r].size();
      std::fill(end + size, end + runEnd, static_cast<uint8_t>(runEnd));
      size = runEnd;
    }
    std::fill(units + size, units + size + 8 + kMaxHashedPrefix, u'\0');
  }
  // The longest prefix at g that lies in its run and is hashed.
  std::size_t widthAt(std::size_t g) const {
    return std::min<std::size_t>(kMaxHashedPrefix, end[g] - g);
  }
};
static_assert(kMaxMaskedBatch < 256, "BatchText keeps run ends in bytes");

// First every prefix through the filter, then the exact answer for those it passed: the reads of
// the packed keys do not wait for each other, nor for those of another run of the batch.
// With weights: the single character at q from the character weights where they keep it (the
// masks at q must be 0 before); returns the shortest length still to be asked about at q.
template <bool kWeights>
[[gnu::always_inline]] inline std::size_t singleCharacter(const CharacterWeights& characters,
                                                          const BatchText& text, std::size_t q,
                                                          uint16_t* masks, WeightRows weights) {
  if constexpr (!kWeights) {
    return 2;
  } else {
    const char16_t c = text.units[q];
    if (!CharacterWeights::keeps(c)) return 1;
    const double w = characters.weights()[c - CharacterWeights::kFirst];
    weights[q][1] = w;
    masks[q] = static_cast<uint16_t>(!std::isnan(w)) << 1;
    return 2;
  }
}

template <bool kWeights>
void wordMasksOneByOne(const DictionaryTable& dictionary, const BatchText& text, uint16_t* masks,
                       WeightRows weights) {
  const CharacterWeights& characters = dictionary.characterWeights();
  const LookupFilter::Probe filter = dictionary.lookupFilter().probe();
  Candidate candidates[kMaxCandidates];
  std::size_t count = 0;
  PrefixHashes h;
  for (std::size_t q = 0; q < text.size; ++q) {
    masks[q] = 0;
    const std::size_t shortest = singleCharacter<kWeights>(characters, text, q, masks, weights);
    const std::size_t w = text.widthAt(q);
    hashPrefixes(std::u16string_view(text.units + q, w), wordTag, h);
    const uint64_t lane = Candidate::lane(q);
    for (std::size_t len = shortest; len <= w; ++len) {
      const uint64_t pair = LookupFilter::pairOf(h.bucket[len], h.key[len]);
      candidates[count] = Candidate(pair, lane, len);
      count += filter.mayHoldPair(pair);
    }
  }
  resolveCandidates<kWeights>(dictionary.packedKeys(), candidates, count, masks, weights);
}

#if defined(TAVRIN_HAVE_X8_HASHES)
#define TAVRIN_WORD_MASKS_X8 1

// The masks with the prefixes of eight start positions hashed at a time (dictionary/
// prefix_hashes_x8.h), the eight possibly from several runs; the filter is then asked about each
// prefix that lies in its run. Asking the filter eight prefixes at a time too (a vector gather)
// measured slower: many lanes hold no prefix of a short run, and the gathers cost more than the
// loads they replace.
template <bool kWeights>
__attribute__((target("avx2,bmi2"))) void wordMasksX8(const DictionaryTable& dictionary,
                                                      const BatchText& text, uint16_t* masks,
                                                      WeightRows weights) {
  const CharacterWeights& characters = dictionary.characterWeights();
  const LookupFilter::Probe filter = dictionary.lookupFilter().probe();
  const std::size_t n = text.size;
  // The path asks about one run of a few positions a call; their masks are set to zero one by one
  // below rather than by a call of memset. Batches of masks alone are long enough for the call.
  if constexpr (!kWeights) std::fill(masks, masks + n, uint16_t{0});
  Candidate candidates[kMaxCandidates];
  std::size_t count = 0;
  PrefixHashesX8 h;
  for (std::size_t q0 = 0; q0 < n; q0 += 8) {
    const std::size_t lanes = std::min<std::size_t>(8, n - q0);
    // As far as the longest prefix that some lane asks about: the first lane's when all lanes lie
    // in one run; with several short runs in the eight lanes, the last lane's run may end much
    // further from q0 than any lane looks, and each lane is asked.
    std::size_t longest = text.widthAt(q0);
    if (text.end[q0] != text.end[q0 + lanes - 1]) {
      for (std::size_t i = 1; i < lanes; ++i) longest = std::max(longest, text.widthAt(q0 + i));
    }
    hashPrefixesX8(text.units + q0, longest, wordTag, h);
    for (std::size_t i = 0; i < lanes; ++i) {
      if constexpr (kWeights) masks[q0 + i] = 0;
      const std::size_t shortest =
          singleCharacter<kWeights>(characters, text, q0 + i, masks, weights);
      const std::size_t w = text.widthAt(q0 + i);
      const uint64_t lane = Candidate::lane(q0 + i);
      for (std::size_t len = shortest; len <= w; ++len) {
        const uint64_t pair = LookupFilter::pairOf(h.bucket[len][i], h.key[len][i]);
        candidates[count] = Candidate(pair, lane, len);
        count += filter.mayHoldPair(pair);
      }
    }
  }
  resolveCandidates<kWeights>(dictionary.packedKeys(), candidates, count, masks, weights);
}
#endif

}  // namespace

void wordMasksScalar(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks) {
  assert(dictionary.fastLookupReady());
  const BatchText text(&run, 1);
  wordMasksOneByOne<false>(dictionary, text, masks, nullptr);
}

void wordMasksOfRuns(const DictionaryTable& dictionary, const std::u16string_view* runs,
                     std::size_t count, uint16_t* masks) {
  assert(dictionary.fastLookupReady());
  const BatchText text(runs, count);
#if defined(TAVRIN_WORD_MASKS_X8)
  static const bool avx2 = cpuHasAvx2();
  if (avx2) {
    wordMasksX8<false>(dictionary, text, masks, nullptr);
    return;
  }
#endif
  wordMasksOneByOne<false>(dictionary, text, masks, nullptr);
}

void wordMasks(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks) {
  wordMasksOfRuns(dictionary, &run, 1, masks);
}

void pathWords(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks,
               double (*weights)[kMaxHashedPrefix + 1], bool scalar) {
  assert(dictionary.fastLookupReady() && dictionary.packedKeys().hasValues());
  const BatchText text(&run, 1);
#if defined(TAVRIN_WORD_MASKS_X8)
  static const bool avx2 = cpuHasAvx2();
  if (avx2 && !scalar) {
    wordMasksX8<true>(dictionary, text, masks, weights);
    return;
  }
#endif
  wordMasksOneByOne<true>(dictionary, text, masks, weights);
}

RunWords::RunWords(const DictionaryTable& dictionary, std::u16string_view run)
    : dictionary_(dictionary), run_(run), masked_(maskable(run)), masks_(own_) {
  if (masked_) wordMasks(dictionary, run, own_);
}

}  // namespace tavrin
