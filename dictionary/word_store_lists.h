// The words of word lists, gathered for the word store (dictionary/word_store.h) by the rules the
// dictionary table follows for the same lists, so that both give a word the same frequency:
//
// - The list a dictionary is built from (build-dic's, kept as words.txt): a word listed again keeps
//   the frequency of its first line, unless the later line is written as it is stored (folding
//   leaves it as it is) and the earlier one was not (a traditional form before the simplified one).
// - dic.txt and the lists added at run time: a new word takes its line's frequency, or
//   kDefaultWordFrequency without one; a word already there takes each frequency given again.
//
// Each line is cut as word lists are (dictionary/word_list.h), its word folded as tokens fold
// text and trimmed (foldWordText); blank words are left out.
//
// Ownership: the gatherer owns the words until take() hands them over. Thread safety: one thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary/word_store.h"
#include "tavrin/encoding.h"

namespace tavrin {

class StoreWordGatherer {
 public:
  // One line of the list a dictionary is built from.
  void addBaseLine(std::u16string_view line);
  // One line of dic.txt or of a list added at run time.
  void addListLine(std::u16string_view line);
  // Every decodable line of a list's bytes (undecodable ones are left out, as the loads skip or
  // refuse them), by the rule of addBaseLine or addListLine. Returns the encoding read.
  Encoding addBaseList(std::string_view bytes);
  Encoding addList(std::string_view bytes, Encoding withoutMark);

  std::vector<StoreWord> take() { return std::move(words_); }

 private:
  StoreWord* find(const std::u16string& text);
  std::vector<StoreWord> words_;
  std::vector<bool> storedForm_;  // by word: its frequency came from a line written as stored
  std::unordered_map<std::u16string, std::size_t> at_;
  std::u16string folded_;
};

}  // namespace tavrin
