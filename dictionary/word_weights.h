// The weights of the most probable path through a Han run: for every word of the dictionary,
// log(frequency) - log(total), the log of its probability, made once from the frequencies that
// freq.dat and dic.txt give (see dictionary/frequency_file.h). A frequency of 0 counts as 1, as a
// text that is no word does, so every weight is finite.
//
// Single characters are looked up by the path at every position, so their weights are kept by
// code unit for the blocks where Han text lies (and the full-width forms); the path asks the table
// about any other character.
//
// Ownership: owned by the DictionaryTable it describes; made after the table's last change.
// Thread safety: once made, any number of threads may read it.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace tavrin {

class DictionaryTable;

class WordWeights {
 public:
  bool empty() const { return node_.empty(); }
  void clear();
  // From table.frequencies and table.frequencyTotal; empty when the table has no frequencies.
  void build(const DictionaryTable& table);

  // The weight of the word held by node n (1..keyNodeCount).
  double ofNode(int32_t n) const { return node_[static_cast<std::size_t>(n)]; }
  // The weight of a text that is no word: a frequency of 1.
  double unknown() const { return unknown_; }
  // True when the weight of the single character c is kept here; then characterIsWord(c) says
  // whether it is a dictionary word and ofCharacter(c) gives its weight (unknown() when it is not).
  static bool keeps(char16_t c) {
    return (c >= kFirstKept && c <= kLastKept) || (c >= 0xF900 && c <= 0xFFEF);
  }
  bool characterIsWord(char16_t c) const { return !std::isnan(character_[c]); }
  double ofCharacter(char16_t c) const {
    const double w = character_[c];
    return std::isnan(w) ? unknown_ : w;
  }

 private:
  static constexpr char16_t kFirstKept = 0x2E80;  // CJK radicals up to the end of the unified block
  static constexpr char16_t kLastKept = 0x9FFF;

  std::vector<double> node_;       // by node; element 0 unused
  std::vector<double> character_;  // by code unit; NaN where the character is no word
  double unknown_ = 0;
};

}  // namespace tavrin
