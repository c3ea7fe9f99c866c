// The part-of-speech tags of words: for each word that a list tags, the number of its tag, found by
// the (bucket, key) pair that the dictionary table tells the word apart by (the table keeps no word
// text, so the pair is the word's name here too). The base tags come from the folder's tags.txt
// (jieba's dict.txt's third field, data/word_tags.txt); the tags of the user's lists (dic.txt, word
// lists and words added at run time) are set over them, a later one replacing an earlier.
//
// Ownership: a value type; the dictionary keeps its tags behind a shared pointer, so that the
// dictionaries made from one share them until words with tags are added.
// Thread safety: const members may be called by any number of threads; the others need it to
// itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/table.h"

namespace tavrin {

class WordTags {
 public:
  WordTags();

  // The number of a tag, given one when it is new; tags are short lower-case names ("nr").
  uint16_t numberOf(std::string_view tag);
  // The tag of a number; "" for kNone.
  std::string_view name(uint16_t number) const { return names_[number]; }
  static constexpr uint16_t kNone = 0;

  // Tags `word` (normalised as dictionary words are, and trimmed) with `tag`; a blank word or tag
  // changes nothing.
  void set(std::u16string_view word, std::string_view tag);
  void set(DictionaryTable::WordPair pair, uint16_t tag);
  // The tag number of a word as it is (a text the tokens' folding has made), kNone when untagged.
  uint16_t find(std::u16string_view folded) const;
  uint16_t findPair(DictionaryTable::WordPair pair) const;

  // Sets the tags of a list of "word tag" lines (UTF-8; blank lines skipped); of the words that
  // normalise alike, the one already normal gives the tag, or else the first. Throws
  // DictionaryError naming `file` and the line when a line is not valid UTF-8 or not two fields.
  void addTagList(std::string_view bytes, const std::filesystem::path& file);
  // Sets the tags that a user's word list in dic.txt's format gives (`word frequency tag` lines,
  // read as dictionary/word_list.h reads them, UTF-8 or GBK). Lines without a tag, and lines that
  // are not valid in the list's encoding, tag nothing (the list's reader reports them).
  void addUserList(std::string_view bytes);

  std::size_t size() const { return count_; }

 private:
  void grow();
  std::vector<std::string> names_;
  // Open addressing by (bucket << 32 | key), which is never 0 (buckets start at 1).
  std::vector<uint64_t> keys_;
  std::vector<uint16_t> tags_;
  std::size_t count_ = 0;
};

}  // namespace tavrin
