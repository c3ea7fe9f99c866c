// jieba's cut over a decoded text: the text as jieba's cut() and cut_for_search() give it back, as
// spans of the text, so every character comes back as written.
//
//   - Blocks of Han characters U+4E00..U+9FD5, ASCII letters and digits and + # & . _ % - are cut
//     by the most probable path over the dictionary's frequencies (segmenter/frequency_path.h).
//     Without the character model, single ASCII letters and digits in a row on the path are one
//     word ("iphone6"). With it, the path's single characters in a row that are not a word
//     together are cut as jieba's finalseg does: Han stretches by the model (segmenter/
//     char_model_cut.h), letters and digits as one word with a decimal part and a per cent sign
//     ("3.5%"), anything else between them as one word.
//   - Between blocks, "\r\n" and each white-space character are words of their own, and every other
//     character is a word by itself (all mode: each stretch of them is one word).
//   - All mode gives every dictionary word of each block as jieba's cut_all does.
//   - Search mode follows each word of three or more characters with the dictionary words of two
//     characters inside it, then of three (for a word of four or more), before the word itself.
//
// Words are looked up in the text folded for tokens (traditional characters as simplified ones,
// letters lower case); which characters form blocks is judged on the text as given.
//
// Ownership: reads the dictionary; owns its scratch, reused between calls.
// Thread safety: the dictionary may be shared; a WordCutter belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/table.h"
#include "segmenter/char_model_cut.h"
#include "segmenter/frequency_path.h"

namespace tavrin {

enum class WordCutMode : uint8_t { Default, All, Search };

struct WordCutSpan {
  uint32_t start;  // code units into the text
  uint32_t end;
};

class WordCutter {
 public:
  // Replaces `out` with the words of `text`; `folded` is `text` folded for tokens (the same
  // length). characterModel needs the dictionary's model (chars.dat); without it, it is ignored.
  void cut(const DictionaryTable& dictionary, std::u16string_view text, std::u16string_view folded,
           WordCutMode mode, bool characterModel, std::vector<WordCutSpan>& out);

 private:
  // The words of the block text[start, end), after path_.route() over it.
  void cutBlock(std::size_t start, std::size_t end);
  void cutBlockAll(std::size_t start, std::size_t end);
  void flushSingles(std::size_t from, std::size_t to);
  void cutUnknown(std::size_t from, std::size_t to);
  // The path's answers for positions of the text (the path holds the blocks one after the other;
  // the current block starts shift_ positions later in the text).
  std::size_t stepEnd(std::size_t x) const { return path_.stepEnd(x - shift_) + shift_; }
  bool isWord(std::size_t start, std::size_t end) const {
    return path_.isWord(start - shift_, end - shift_);
  }
  void add(std::size_t start, std::size_t end) {
    out_->push_back(WordCutSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(end)});
  }

  const DictionaryTable* dictionary_ = nullptr;
  std::u16string_view text_;
  std::u16string_view folded_;
  const CharacterModel* model_ = nullptr;
  std::vector<WordCutSpan>* out_ = nullptr;
  FrequencyPath path_;
  std::u16string lookupText_;  // the folded blocks, one after the other
  std::size_t shift_ = 0;
  std::vector<WordCutSpan> blockWords_;  // search mode: the words of one block
  CharModelScratch modelScratch_;
  uint8_t modelEnds_[kMaxRunLength];
};

}  // namespace tavrin
