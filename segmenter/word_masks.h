// Which prefixes of which positions of a run are dictionary words, for the word matcher: for every
// start position q of the run, bit len of masks[q] is set when hmx(run.substr(q, len), wordTag)
// would answer 1, for len from 2 up to kMaxCandidateLength and the end of the run. Both scans of
// the matcher then only pick bits: the longest word at q within a window is the highest set bit
// at or below the window's length.
//
// Why all positions at once: the answer at one position does not depend on any other, so the
// dictionary reads of all positions can be in flight together, and no branch waits for one of them.
// The matcher visits about three in four positions of a run anyway (a word skips its inner ones).
//
// Where the CPU has AVX2 (asked once, at run time), the prefixes of eight start positions are
// hashed at a time (dictionary/prefix_hashes_x8.h); wordMasksScalar is the path for the others,
// and the tests hold the two to the same masks.
//
// What it must keep equal: every bit is exactly hmx's answer for that prefix (bucket and key alike
// answer for each other, as in hmx). The run must not hold U+0020: hmx trims spaces, and the masks
// do not; the matcher asks window by window for such runs.
//
// RunWords wraps this for the scans of segmenter/word_scan.h: built once per run, it answers
// longestWordPrefix for any window that lies in the run, from the masks when the run has them.
//
// All of them read the fast lookup, which the dictionary must have built
// (DictionaryTable::buildFastLookup).
//
// Ownership: none; reads the dictionary only. A RunWords holds its masks and views of the
// dictionary and the run, which must outlive it.
// Thread safety: may be called from any thread while the dictionary is not being changed; a
// RunWords belongs to the thread that made it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dictionary/prefix_hashes.h"
#include "dictionary/table.h"
#include "segmenter/prefix_lookup.h"

namespace tavrin {

// Runs longer than this are matched window by window (the splitter's runs have at most 38).
inline constexpr std::size_t kMaxMaskedRun = 64;

// Fills masks[0 .. run.size() - 1]; masks[q] has bits 2..min(kMaxCandidateLength, run.size() - q)
// only. run.size() must not exceed kMaxMaskedRun and run must not hold U+0020.
void wordMasks(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks);

// The same masks one start position at a time, without vector instructions.
void wordMasksScalar(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks);

// The most positions that one call of wordMasksOfRuns takes.
inline constexpr std::size_t kMaxMaskedBatch = 128;

// wordMasks of runs[0 .. count - 1] in one call, their masks one after the other from masks[0]:
// the eight lanes of the vector path are filled across the ends of short runs, and the dictionary
// reads of all the runs overlap. Each run as for wordMasks; together at most kMaxMaskedBatch.
void wordMasksOfRuns(const DictionaryTable& dictionary, const std::u16string_view* runs,
                     std::size_t count, uint16_t* masks);

// The words of a run for the most probable path (segmenter/tokenizer.cpp): masks as wordMasks gives
// them but with bit 1 too, set when the single character at q is a dictionary word, and
// weights[q][len] the path weight (dictionary/word_weights.h) of every word whose bit is set; the
// other elements are left as they are. The fast lookup gives the weights with the lookups. run as
// for wordMasks, and the dictionary must have weights. With
// `scalar`, the vector path is not taken (for the tests that hold the two to the same answers).
void pathWords(const DictionaryTable& dictionary, std::u16string_view run, uint16_t* masks,
               double (*weights)[kMaxHashedPrefix + 1], bool scalar = false);

// Whether wordMasks may be asked about run.
inline bool maskable(std::u16string_view run) {
  return run.size() <= kMaxMaskedRun && run.find(u' ') == std::u16string_view::npos;
}

class RunWords {
 public:
  RunWords(const DictionaryTable& dictionary, std::u16string_view run);
  // From masks that wordMasks (or wordMasksOfRuns) made for the run, which must be maskable; the
  // masks must outlive this.
  RunWords(const DictionaryTable& dictionary, std::u16string_view run, const uint16_t* masks)
      : dictionary_(dictionary), run_(run), masked_(true), masks_(masks) {}
  RunWords(const RunWords&) = delete;
  RunWords& operator=(const RunWords&) = delete;

  // What longestWordPrefix(dictionary, window) answers. window must be a view into the run (a
  // substring of it, not a copy) of at most kMaxCandidateLength characters.
  std::size_t longestPrefix(std::u16string_view window) const {
    if (!masked_) return longestWordPrefix(dictionary_, window);
    const auto q = static_cast<std::size_t>(window.data() - run_.data());
    const uint32_t within = masks_[q] & ((2u << window.size()) - 1);
    return within == 0 ? 0 : 31 - static_cast<std::size_t>(__builtin_clz(within));
  }

  // Every word that starts at q (characters into the run): bit len is set when the len characters
  // from q are a dictionary word, for len from 2 up to kMaxCandidateLength and the end of the run.
  uint16_t lengthsAt(std::size_t q) const {
    if (masked_) return masks_[q];
    uint16_t lengths = 0;
    std::size_t longest = std::min(kMaxCandidateLength, run_.size() - q);
    while (longest >= 2) {
      const std::size_t found = longestWordPrefix(dictionary_, run_.substr(q, longest));
      if (found == 0) break;
      lengths |= static_cast<uint16_t>(1u << found);
      longest = found - 1;
    }
    return lengths;
  }

 private:
  const DictionaryTable& dictionary_;
  std::u16string_view run_;
  bool masked_;
  const uint16_t* masks_;  // own_ or the caller's
  uint16_t own_[kMaxMaskedRun];
};

}  // namespace tavrin
