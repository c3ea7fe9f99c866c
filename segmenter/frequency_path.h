// The most probable path through a block of text over the dictionary's word frequencies, as jieba
// walks it: every word that starts at a position (a single character counts when it is a word, or
// when no longer word starts there), each weighing log(frequency) - log(total)
// (dictionary/word_weights.h), and route[i] the largest sum of weights over the ways to cut
// block[i..n) into such steps; of equal sums, the step that ends later, as jieba's comparison of
// (sum, end) pairs picks it. A dictionary without frequencies weighs every word alike, so the path
// takes the longest word at each step.
//
// The block may be of any length and hold any characters but spaces (jieba's blocks of Han
// characters, ASCII letters, digits and + # & . _ % -); its words are looked up window by window,
// each window long enough that every word of up to 13 characters is seen whole. The text is folded
// for tokens (text/token_fold.h), as the dictionary's words are.
//
// Used by the jieba-style cuts (segmenter/word_cut.h) and by anything else that wants jieba's
// words of a block (parts of speech).
//
// Ownership: reads the dictionary; owns its scratch, which grows to the longest block seen and is
// reused from one block to the next.
// Thread safety: the dictionary may be shared; a FrequencyPath belongs to one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dictionary/prefix_hashes.h"
#include "dictionary/table.h"

namespace tavrin {

class FrequencyPath {
 public:
  // Finds the words of `block` and the best path through them.
  void find(const DictionaryTable& dictionary, std::u16string_view block) {
    lookUp(dictionary, block);
    route(dictionary, 0, block.size());
  }

  // The same in two steps, for a text of many blocks: lookUp() finds the words at every position
  // of `text` (which must hold no U+0020; a caller puts some other character that starts no word
  // between blocks), route() the best path through text[start, end), with no word that runs past
  // `end`. Positions are those of `text`; after route(), the answers below hold for the positions
  // of [start, end) (wordsAt and isWord for all of text, words past a block's end included).
  void lookUp(const DictionaryTable& dictionary, std::u16string_view text);
  void route(const DictionaryTable& dictionary, std::size_t start, std::size_t end);

  std::size_t size() const { return size_; }
  // In place of lookUp() for a text of n characters that holds no word: each character is a step.
  void withoutWords(std::size_t n);
  // Where the path's step from position i ends (for a position the path reaches).
  std::size_t stepEnd(std::size_t i) const { return next_[i]; }
  // Bit len (1..13) set when the len characters from i are a dictionary word; bit 1 for a single
  // character that is a word.
  uint16_t wordsAt(std::size_t i) const { return masks_[i]; }
  // Whether block[start, end) is a dictionary word.
  bool isWord(std::size_t start, std::size_t end) const {
    const std::size_t length = end - start;
    return length >= 1 && length <= kMaxHashedPrefix && (masks_[start] >> length & 1u) != 0;
  }
  // The steps jieba's graph of words gives at i: the ends of the words that start there and end
  // at or before `end`, shortest first, or i + 1 alone when none does. Writes them to ends[] and
  // returns how many.
  std::size_t stepsAt(std::size_t i, std::size_t end, uint32_t* ends) const;

 private:
  void reserve(std::size_t n);

  std::size_t size_ = 0;
  std::vector<uint16_t> masks_;
  std::vector<std::array<double, kMaxHashedPrefix + 1>> weights_;
  std::vector<double> route_;
  std::vector<uint32_t> next_;
};

}  // namespace tavrin
