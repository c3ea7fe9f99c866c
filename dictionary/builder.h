// Building a dictionary table from a word list: every line inserted with hm under wordTag, with an
// account of what happened to each line, so that a person building a dictionary sees which words
// will answer for each other (same bucket and key) and which did not fit.
//
// Ownership: the caller owns the table; the builder keeps the texts it needs for the report only
// while it runs.
// Thread safety: needs the table to itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dictionary/table.h"

namespace tavrin {

struct KeyCollision {
  std::u16string word;     // the later word, not added
  std::u16string earlier;  // the earlier, different word that holds the same bucket and key
};

struct BuildReport {
  uint32_t wordsAdded = 0;
  uint32_t blankLines = 0;
  uint32_t repeatedLines = 0;   // the same trimmed word as an earlier line
  std::vector<KeyCollision> collisions;
  uint32_t wordsNotAdded = 0;   // the node table was full
};

class DictionaryBuilder {
 public:
  explicit DictionaryBuilder(DictionaryTable& table);
  // Inserts one word-list line (trimmed of spaces by hm) and accounts for it.
  void add(std::u16string_view line);
  const BuildReport& report() const { return report_; }

 private:
  DictionaryTable& table_;
  BuildReport report_;
  std::vector<std::pair<uint64_t, std::u16string>> seen_;  // (bucket << 32 | key) -> first word
};

}  // namespace tavrin
