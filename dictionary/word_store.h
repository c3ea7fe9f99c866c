// The word store: the texts of every word the lists of a dictionary hold (the base words,
// dic.txt, lists and words added at run time), folded as tokens fold text (text/token_fold.h) and
// trimmed of spaces, each with its frequency and a number of its own. It answers one question,
// "which words start here", from a walk through a double-array trie (dictionary/word_trie.h) that
// stops at the first prefix no word continues; unlike the dictionary table it holds the texts
// themselves, so it never answers for a text that no list holds.
//
// A store made from another by adding or removing words (withWords, withoutWords) shares the
// other's trie, its base, and keeps beside it a small trie of the added words, the new frequencies
// of base words and the base words removed. Word numbers: base words by frequency, the most
// frequent first; a base word keeps its number in every store made from it; added words are
// numbered after the base words.
//
// Weights: log(frequency) - log(total), with a frequency of 0 counted as 1, as the dictionary
// table's path weights are (dictionary/word_weights.h), so that equal frequencies tie alike.
//
// Ownership: a store owns its arrays through shared pointers; copies share them. Thread safety:
// immutable once made; any number of threads may ask it at the same time.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/word_trie.h"

namespace tavrin {

// One word that starts at a position of a run.
struct WordHit {
  uint32_t length;  // code units
  uint32_t number;  // the word's number in the store
  double weight;    // log(frequency) - log(total)
};

// A word for the store: its text as a list gives it and its frequency.
struct StoreWord {
  std::u16string text;  // folded and trimmed (see foldWordText)
  uint32_t frequency = 0;
};

// The text of a word as the store keeps it and looks it up: folded as tokens fold text, then
// trimmed of spaces at both ends (U+0020; U+3000 folds to one). Into `out`, which it reuses.
void foldWordText(std::u16string_view text, std::u16string& out);

class WordStore {
 public:
  // A store without words.
  WordStore();
  // The store of `words` (texts folded and trimmed, not empty; a text given twice keeps the last
  // frequency) with the frequency total `total`.
  static WordStore fromWords(std::vector<StoreWord> words, uint64_t total);
  // A store over a trie and the frequencies of its words (by number), as a stored file gives them.
  static WordStore fromTrie(WordTrie trie, std::vector<uint32_t> frequencies, uint64_t total);

  // The words that start at `at` in `run` (a folded run, or any folded text), of at most
  // `maxLength` code units, shortest first, into `out`, which must have room for `maxLength`
  // hits; returns how many. Allocates nothing.
  std::size_t wordsAt(std::u16string_view run, std::size_t at, std::size_t maxLength,
                      WordHit* out) const;

  // The number of the word `text` (folded and trimmed), if the store holds it.
  std::optional<uint32_t> find(std::u16string_view text) const;
  bool contains(std::u16string_view text) const { return find(text).has_value(); }
  // The frequency and weight of the word with this number (one that find or wordsAt gave).
  uint32_t frequencyOf(uint32_t number) const;
  double weightOf(uint32_t number) const { return weightOfFrequency(frequencyOf(number)); }
  double weightOfFrequency(uint32_t frequency) const {
    return std::log(static_cast<double>(frequency > 0 ? frequency : 1)) - logTotal_;
  }

  // A new store with `words` added (folded and trimmed texts; a word already held takes the
  // frequency given, or keeps its own when none is) and this one's total, or `total` when given.
  WordStore withWords(const std::vector<std::pair<std::u16string, std::optional<uint32_t>>>& words,
                      uint32_t defaultFrequency, std::optional<uint64_t> total = {}) const;
  // A new store without `words` (those it does not hold are ignored).
  WordStore withoutWords(const std::vector<std::u16string>& words,
                         std::optional<uint64_t> total = {}) const;
  // The same store with another frequency total.
  WordStore withTotal(uint64_t total) const;

  uint64_t frequencyTotal() const { return total_; }
  // Words held (base words not removed, and added ones).
  std::size_t size() const;
  // The longest word held, in code units (an upper bound once words were removed).
  std::size_t longestWord() const;
  // Whether the store is only its base: nothing added, changed or removed.
  bool plain() const { return added_ == nullptr && changed_.empty() && removed_.empty(); }

  // The base, for the store file: its trie and its words' frequencies by number.
  const WordTrie& baseTrie() const { return base_->trie; }
  const std::vector<uint32_t>& baseFrequencies() const { return base_->frequencies; }

 private:
  struct Base {
    WordTrie trie;
    std::vector<uint32_t> frequencies;   // by word number
    std::vector<double> logFrequencies;  // log(frequency), 0 counted as 1: the weight's first term
  };
  // The words added to the base: a trie of their own, numbered from the base's word count on.
  struct Added {
    WordTrie trie;
    std::vector<std::u16string> texts;  // by number in this trie
    std::vector<uint32_t> frequencies;
    std::vector<double> logFrequencies;
  };
  void setTotal(uint64_t total);
  bool removed(uint32_t baseNumber) const;
  uint32_t baseFrequency(uint32_t baseNumber) const;

  std::shared_ptr<const Base> base_;
  std::shared_ptr<const Added> added_;
  // Base words given another frequency, and base words removed: sorted by number.
  std::vector<std::pair<uint32_t, uint32_t>> changed_;
  std::vector<uint32_t> removed_;
  uint64_t total_ = 0;
  double logTotal_ = 0;
};

}  // namespace tavrin
