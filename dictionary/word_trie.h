// The double-array trie of a word store: the texts of a set of words (UTF-16, as tokens fold
// text), one cell per prefix that some word has, so that "which words start here" is one walk
// from the root that stops at the first prefix no word continues.
//
// Layout: every code unit that occurs in a word gets a small code (1.., the most frequent units
// first, so the cells of common prefixes lie close together); 0 marks a unit no word holds, which
// ends a walk before it reads a cell. Cell s has the children base + code, each of which names s
// as its parent (check). A cell that ends a word holds the word's number (0.. in the order of the
// texts); others hold kNoWord. The cells array is padded so that base + code of every cell lies
// inside it, which the walk then need not test.
//
// Ownership: the trie owns its arrays; it is built once and never changed. Thread safety: once
// built, any number of threads may walk it at the same time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

class WordTrie {
 public:
  struct Cell {
    int32_t base;   // the children are at base + code; 0 for a cell without children
    int32_t check;  // the parent cell; -1 for a free cell (and the root)
    int32_t word;   // the number of the word that ends here, or kNoWord
  };
  static constexpr int32_t kNoWord = -1;
  static constexpr std::size_t kCodeUnits = 0x10000;

  WordTrie();
  // The trie of `words`, which must be sorted (as code unit sequences), distinct and not empty
  // texts; word n of the list gets number numbers[n], or n when `numbers` is empty (the numbers
  // must be 0..size-1, each once). `weights` (one per word, such as its frequency; none: all
  // alike) choose which cells lie near the root: those of the most used prefixes.
  static WordTrie build(const std::vector<std::u16string_view>& words,
                        const std::vector<uint32_t>& numbers = {},
                        const std::vector<double>& weights = {});

  // Calls onWord(length, number) for each word that is a prefix of `text` of at most
  // `maxLength` units, shortest first. Allocates nothing.
  template <typename OnWord>
  void walk(std::u16string_view text, std::size_t maxLength, OnWord&& onWord) const {
    const std::size_t n = text.size() < maxLength ? text.size() : maxLength;
    const Cell* cells = cells_.data();
    const uint16_t* codes = codes_.data();
    int32_t s = 0;
    for (std::size_t j = 0; j < n; ++j) {
      const uint32_t code = codes[text[j]];
      if (code == 0) break;
      const int32_t t = cells[s].base + static_cast<int32_t>(code);
      if (cells[t].check != s) break;
      s = t;
      if (cells[t].word != kNoWord) {
        onWord(static_cast<uint32_t>(j + 1), static_cast<uint32_t>(cells[t].word));
      }
    }
  }
  // The number of the word `text`, or kNoWord.
  int32_t find(std::u16string_view text) const;

  std::size_t wordCount() const { return wordCount_; }
  // The longest word, in code units.
  std::size_t longestWord() const { return longestWord_; }
  // Bytes of the arrays.
  std::size_t bytes() const {
    return cells_.size() * sizeof(Cell) + codes_.size() * sizeof(uint16_t);
  }

  // The arrays, for the store file (dictionary/word_store_file.h), which checks what it reads
  // with isSound() before it is walked.
  const std::vector<Cell>& cells() const { return cells_; }
  const std::vector<uint16_t>& codes() const { return codes_; }
  // A trie from arrays as cells() and codes() gave them and its longest word's length; empty
  // text when they are sound (every cell's children and parent inside the cells, so that every
  // walk stays inside them; codes one for one; every word number below `words` and held by one
  // cell), else what is wrong. The trie is usable only when it is sound.
  static std::string fromArrays(std::vector<Cell> cells, std::vector<uint16_t> codes,
                                std::size_t words, std::size_t longestWord, WordTrie& into);

 private:
  std::vector<Cell> cells_;
  std::vector<uint16_t> codes_;  // kCodeUnits entries
  std::size_t wordCount_ = 0;
  std::size_t longestWord_ = 0;
};

}  // namespace tavrin
