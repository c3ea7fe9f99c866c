// The user's words added to a dictionary after its load (withWords, withWordList), kept as they
// were given, newest last, for parts of speech: the tagger needs their texts and tags, which the
// table does not keep. Nothing is worked out when words are added, so adding words costs what it
// did; the first tagger of a dictionary reads its log into a WordTags once, and taggers of the
// same dictionary share it.
//
// Ownership: each log entry is shared by the dictionary it was made for and those made from it
// (shared_ptr chain to the entries before). Thread safety: immutable once made, but for the tags
// built from it, which the first reader builds (std::call_once).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/word_tags.h"

namespace tavrin {

struct UserWordLog {
  std::shared_ptr<const UserWordLog> before;
  std::vector<std::pair<std::u16string, std::string>> words;  // normalised word, tag ("": none)
  std::string list;  // or the bytes of a word list in dic.txt's format

  // The words and tags of this entry and of all before it.
  const WordTags& tags() const;

 private:
  void addTo(WordTags& tags) const;
  mutable std::once_flag once_;
  mutable std::unique_ptr<WordTags> built_;
};

}  // namespace tavrin
