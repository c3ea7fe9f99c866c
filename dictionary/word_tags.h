// The words of a dictionary folder's lists with their part-of-speech tags: the base list's words
// (the folder's tags.txt: jieba's dict.txt's words and third field, data/word_tags.txt) and the
// user's words (dic.txt, word lists and words added at run time), each found by a 64-bit hash of
// its text, so that, unlike the dictionary table, which keeps a 32-bit key and lets another text
// with the same key pass for a word, these lists tell the words themselves apart. Parts of speech
// use them for the tags and to keep to the words the lists really hold.
//
// Each list keeps the words as normalised (simplified, lower case); the base list also keeps them
// as written, so that a traditional form that has its own tag in the list (jieba's 崑 zg) keeps it.
//
// Ownership: a value type; the dictionary keeps its lists behind shared pointers, so that the
// dictionaries made from one share them until words are added.
// Thread safety: const members may be called by any number of threads; the others need it to
// itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// A map from the 64-bit hash of a text to a tag number (open addressing).
class TextHashMap {
 public:
  TextHashMap();
  static uint64_t hashOf(std::u16string_view text);
  // Sets the tag (and frequency, 0 for none) of the text's hash; with `replace` false, only when
  // it has none yet.
  void set(uint64_t hash, uint16_t tag, bool replace = true, uint32_t frequency = 0);
  // The tag number, or kAbsent.
  int32_t find(uint64_t hash) const;
  // The frequency set with the hash; 0 when none was, or the hash is absent.
  uint32_t frequency(uint64_t hash) const;
  std::size_t size() const { return count_; }
  static constexpr int32_t kAbsent = -1;

 private:
  void grow();
  std::vector<uint64_t> keys_;  // 0 is an empty slot (hashOf never gives 0)
  std::vector<uint16_t> tags_;
  std::vector<uint32_t> frequencies_;
  std::size_t count_ = 0;
  std::size_t slot(uint64_t hash) const;  // where the hash is, or the empty slot it would take
};

class WordTags {
 public:
  WordTags();

  // The number of a tag, given one when it is new; kUntagged for "".
  uint16_t numberOf(std::string_view tag);
  // The tag of a number; "" for kUntagged.
  std::string_view name(uint16_t number) const { return names_[number]; }
  static constexpr uint16_t kUntagged = 0;

  // Adds `word` (normalised and trimmed here) with `tag` ("" for none); a word already there
  // takes the new tag when one is given. A blank word changes nothing.
  void add(std::u16string_view word, std::string_view tag);

  // The tag number of a word: by the text as written in the base list, then as normalised
  // (`folded`, as the tokens' folding made it). TextHashMap::kAbsent when the lists lack it.
  int32_t find(std::u16string_view written, std::u16string_view folded) const;
  // Whether the lists hold the word (as normalised).
  bool holds(std::u16string_view folded) const {
    return normalised_.find(TextHashMap::hashOf(folded)) != TextHashMap::kAbsent;
  }
  // Whether the base list holds the word as written.
  bool holdsWritten(std::u16string_view written) const {
    return written_.find(TextHashMap::hashOf(written)) != TextHashMap::kAbsent;
  }
  // The frequency the base list gives the word as written (the dictionary table keeps one per
  // normal form); 0 when it gives none.
  uint32_t writtenFrequency(std::u16string_view written) const {
    return written_.frequency(TextHashMap::hashOf(written));
  }
  // The tag number of the word as written in the base list, or TextHashMap::kAbsent.
  int32_t findWritten(std::u16string_view written) const {
    return written_.find(TextHashMap::hashOf(written));
  }
  // Whether the base list holds words as written (a tags.txt was read).
  bool hasWritten() const { return written_.size() != 0; }

  // Words longer than the dictionary table's lookups reach (kLongWord characters or more): the
  // lengths of those whose normal form starts with `folded` (kLongWord - 1 characters), as bit
  // len of the answer; 0 when none does. startsLong() is the cheap test of the first character.
  static constexpr std::size_t kLongWord = 14;
  bool startsLong(char16_t first) const {
    return !longFirst_.empty() && (longFirst_[first >> 6] >> (first & 63) & 1) != 0;
  }
  uint64_t longLengths(std::u16string_view folded) const;

  // Adds the words of a base list of `word [frequency] [tag]` lines (jieba's dict.txt; UTF-8;
  // blank lines skipped); of the words that normalise alike, the one already normal gives the tag,
  // or else the first. Throws DictionaryError naming `file` and the line when a line is not valid
  // UTF-8.
  void addTagList(std::string_view bytes, const std::filesystem::path& file);
  // Adds the words of a user's word list in dic.txt's format (dictionary/word_list.h: UTF-8 or
  // GBK; `word frequency tag` gives a tag). Lines that are not valid in the list's encoding add
  // nothing (the list's reader reports them).
  void addUserList(std::string_view bytes);

  std::size_t size() const { return normalised_.size(); }

 private:
  std::vector<std::string> names_;
  TextHashMap written_;     // the base list's words as written (addTagList only)
  TextHashMap normalised_;  // every word as normalised
  // The long words: a bit per first character (of the normal form), and by the hash of the first
  // kLongWord - 1 characters the index + 1 of their lengths in longLengths_.
  void addLong(std::u16string_view normalised);
  std::vector<uint64_t> longFirst_;
  TextHashMap longPrefixes_;
  std::vector<uint64_t> longLengths_;
};

}  // namespace tavrin
