// Building a dictionary table from a word list: the word of every line inserted with hm under
// wordTag, with an account of what happened to each line, so that a person building a dictionary
// sees which words will answer for each other (same bucket and key) and which did not fit.
// writeDictionaryImages (dictionary/files.h) then stores the table as m.dat and key.dat, and
// writeFrequencyFile (dictionary/frequency_file.h) its frequencies as freq.dat.
//
// Frequencies: each node gets the frequency of the line that added it, or kDefaultWordFrequency
// when that line gives none. Several lines can give one word (a traditional and a simplified form
// that normalise alike): a line already written as it is stored (normalising leaves it as it is)
// gives the frequency over earlier lines that normalising changed; otherwise the first line stays.
// A word that shares bucket and key with an earlier, different word keeps the earlier word's. The
// total is the sum of the frequencies of all lines, repeated ones included, as they are given.
//
// Ownership: the caller owns the table; the builder keeps the text of each word it added only while
// it runs, to tell a repeated line from a different word with the same bucket and key.
// Thread safety: needs the table to itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dictionary/table.h"
#include "dictionary/word_list.h"

namespace tavrin {

struct KeyCollision {
  std::u16string word;     // the later word, not added
  std::u16string earlier;  // the earlier, different word that holds the same bucket and key
};

struct BuildReport {
  uint32_t wordsAdded = 0;
  uint32_t blankLines = 0;
  uint32_t repeatedLines = 0;  // the same normalised, trimmed word as an earlier line
  std::vector<KeyCollision> collisions;
  uint32_t wordsNotAdded = 0;   // the node table was full
  uint32_t alreadyInTable = 0;  // present before the builder started (a non-empty table)
  std::vector<uint32_t>
      invalidLines;  // line numbers not valid in the list's encoding (addWordList)
  std::vector<uint32_t> malformedLines;  // line numbers of lines not `word [frequency] [tag]`,
                                         // each added whole as one word
  bool frequenciesGiven = false;         // some line gave a frequency
};

class DictionaryBuilder {
 public:
  // The table is normally empty; words it already holds count as alreadyInTable.
  explicit DictionaryBuilder(DictionaryTable& table);
  // Inserts the word of one word-list line (`word [frequency] [tag]`, see dictionary/word_list.h),
  // normalised (simplified, lower case) as text is before lookups and trimmed of spaces, and
  // accounts for it. A line whose normalised word an earlier line already gave counts as repeated;
  // a line of several fields that is not `word frequency [tag]` is added whole and its number
  // listed in malformedLines.
  void add(std::u16string_view line, uint32_t lineNumber = 0);
  // Cuts the bytes of a whole word list into lines (see dictionary/word_list.h) and adds each one;
  // lines that cannot be decoded are skipped and listed in invalidLines. Returns the encoding used.
  Encoding addWordList(std::string_view bytes, Encoding withoutMark);
  const BuildReport& report() const { return report_; }

 private:
  DictionaryTable& table_;
  BuildReport report_;
  std::unordered_map<uint64_t, std::u16string> firstWord_;  // (bucket << 32 | key) -> first word
  std::u16string normalised_;                               // the line being added, normalised
  std::vector<bool> storedForm_;  // by node: its frequency came from a line in the stored form
};

}  // namespace tavrin
