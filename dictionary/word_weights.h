// The weights of the most probable path through a Han run: for every word of the dictionary,
// log(frequency) - log(total), the log of its probability, from the frequencies that freq.dat and
// dic.txt give (see dictionary/frequency_file.h). A frequency of 0 counts as 1, as a text that is
// no word does, so every weight is finite.
//
// The load only takes the total here: the fast lookup's packed keys carry each word's weight beside
// its key (dictionary/packed_keys.h), made when the fast lookup is built, so that the path gets a
// word's weight from the lookup that finds the word. of() is the one place the arithmetic is
// written, so the weights of the packed keys and of the chains are the same doubles and equal
// frequencies tie exactly.
//
// Single characters are asked about at every position of a run, so CharacterWeights keeps their
// weights by code unit for the blocks where Han text lies (and the full-width forms), made from the
// packed keys with the rest of the fast lookup; the path asks the packed keys about any other
// character.
//
// Ownership: owned by the DictionaryTable it describes; made after the table's last change.
// Thread safety: once made, any number of threads may read it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace tavrin {

class DictionaryTable;

class WordWeights {
 public:
  bool empty() const { return !ready_; }
  void clear() { *this = WordWeights(); }
  // From table.frequencyTotal; stays empty when the table has no frequencies (table.frequencies
  // must then hold one per node, element 0 unused).
  void build(const DictionaryTable& table);

  // The weight of a word of the given frequency.
  double of(uint32_t frequency) const {
    return std::log(static_cast<double>(std::max<uint32_t>(frequency, 1))) - logTotal_;
  }
  // The weight of the word with id n (a node or an extra word, as findNode gives it) of the table
  // this was made for.
  double ofNode(const DictionaryTable& table, int32_t n) const;
  // The weight of a text that is no word: a frequency of 1.
  double unknown() const { return unknown_; }

 private:
  bool ready_ = false;
  double logTotal_ = 0;
  double unknown_ = 0;
};

// The distinct weights of a table's frequencies, numbered, so that the packed keys keep a short
// number beside each key rather than a double (dictionary/packed_keys.h). A frequency below kDirect
// is its own number, which is nearly every word's (most words are rare) and asks nothing of a map;
// each larger frequency gets a number of its own after those.
class WeightNumbers {
 public:
  // Numbers every frequency of `frequencies`.
  void build(const WordWeights& weights, std::span<const uint32_t> frequencies);
  // Numbers one more frequency (that of a word kept beside the chains), after build(); returns
  // its number, as numberOf() would.
  uint32_t add(const WordWeights& weights, uint32_t frequency);
  // The number of a frequency of the list given to build().
  uint32_t numberOf(uint32_t frequency) const {
    if (frequency < kDirect) return frequency;
    const std::size_t mask = larger_.size() - 1;
    for (std::size_t s = slotOf(frequency, mask);; s = (s + 1) & mask) {
      if (static_cast<uint32_t>(larger_[s] >> 32) == frequency) {
        return static_cast<uint32_t>(larger_[s]);
      }
    }
  }
  // The weight of each number, moved out (empty before build()).
  std::vector<double> takeWeights() { return std::move(weights_); }
  // The frequency of each number, moved out (empty before build()): what a stored fast lookup
  // keeps in place of the weights, which a load makes again with the same arithmetic.
  std::vector<uint32_t> takeFrequencies() { return std::move(frequencies_); }

  static constexpr uint32_t kDirect = 4096;

 private:
  std::vector<double> weights_;
  std::vector<uint32_t> frequencies_;  // parallel to weights_
  // The numbers of the larger frequencies: (frequency << 32) | number by open addressing (linear
  // probing, at most half full; 0 is an empty slot, since every frequency here is kDirect or more).
  // A million words beside the chains ask it twice each when the fast lookup is built, where a
  // node-based map cost a cache miss or two per question.
  static std::size_t slotOf(uint32_t frequency, std::size_t mask) {
    return static_cast<std::size_t>((uint64_t{frequency} * 0x9E3779B97F4A7C15ull) >> 40) & mask;
  }
  std::vector<uint64_t> larger_;
  std::size_t largerCount_ = 0;
};

class PackedKeys;
class LookupImage;

class CharacterWeights {
 public:
  bool empty() const { return weights_.empty(); }
  void clear() { weights_.clear(); }
  // From packed keys that carry weights: one lookup per kept code unit.
  void build(const PackedKeys& packed);

  // True when the single character c is kept here; then weights()[c - kFirst] is its weight, NaN
  // when it is no word.
  static bool keeps(char16_t c) {
    return c >= kFirst && c <= kLast && (c <= kLastHan || c >= kFirstForms);
  }
  const double* weights() const { return weights_.data(); }

  static constexpr char16_t kFirst = 0x2E80;  // CJK radicals up to the end of the unified block
  static constexpr char16_t kLastHan = 0x9FFF;
  static constexpr char16_t kFirstForms = 0xF900;  // compatibility ideographs up to the forms
  static constexpr char16_t kLast = 0xFFEF;

 private:
  friend class LookupImage;      // reads and writes it whole (dictionary/lookup_file.h)
  std::vector<double> weights_;  // by code unit from kFirst; NaN where the character is no word
};

}  // namespace tavrin
