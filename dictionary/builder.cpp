/*
 * Inserts the words of a word list into the table, keeps each node's frequency and reports what
 * became of each line. A line is parsed, normalised and trimmed before hm decides between a new
 * node, a present one and no room. Since hm compares only bucket and key, firstWord_ remembers the
 * text behind each pair, which tells a repeated word from a collision.
 */
#include "dictionary/builder.h"

#include <algorithm>
#include <limits>

#include "dictionary/frequency_file.h"
#include "dictionary/hash.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

// Packs what the table knows of a word into one number, bucket above key: bucket 2 and key 5 give
// 2 * 2^32 + 5. Two words with the same number are one word to the table.
uint64_t bucketAndKey(std::u16string_view word) {
  const uint64_t bucket = hashSlot(m2c(word), kBucketCount);
  const auto key = static_cast<uint32_t>(m2d(word) + wordTag);
  return bucket << 32 | key;
}

}  // namespace

DictionaryBuilder::DictionaryBuilder(DictionaryTable& table) : table_(table) {
  // Nodes already in the table count with the frequencies it has, or none.
  table_.frequencies.resize(static_cast<std::size_t>(table_.keyNodeCount) + 1, 0);
  storedForm_.assign(table_.frequencies.size(), true);
}

void DictionaryBuilder::add(std::u16string_view line, uint32_t lineNumber) {
  const WordListEntry entry = parseWordListLine(line);
  if (!entry.wellFormed) report_.malformedLines.push_back(lineNumber);
  // Text is normalised before every lookup, so a word is stored in the form lookups ask for: a
  // word written with capitals or traditional characters would otherwise never be found.
  normaliseInto(entry.word, normalised_);
  const std::u16string_view word = trimSpaces(normalised_);
  if (word.empty()) {
    ++report_.blankLines;
    return;
  }
  // A larger frequency is held at the 32-bit maximum instead of wrapping: 5000000000 becomes
  // 4294967295.
  const uint32_t frequency = entry.frequency
                                 ? static_cast<uint32_t>(std::min<uint64_t>(
                                       *entry.frequency, std::numeric_limits<uint32_t>::max()))
                                 : kDefaultWordFrequency;
  report_.frequenciesGiven |= entry.frequency.has_value();
  // Added before the outcome is known, so repeated, colliding and unfitting lines count too; blank
  // lines have already returned.
  table_.frequencyTotal += frequency;
  const bool storedForm = trimSpaces(entry.word) == word;
  switch (table_.hm(word, wordTag)) {
    case kInsertAdded: {
      ++report_.wordsAdded;
      firstWord_.emplace(bucketAndKey(word), word);
      // hm has already counted the new node, so the count is that node's index.
      const auto node = static_cast<std::size_t>(table_.keyNodeCount);
      table_.frequencies.resize(node + 1, 0);
      storedForm_.resize(node + 1, false);
      table_.frequencies[node] = frequency;
      storedForm_[node] = storedForm;
      break;
    }
    case kInsertPresent: {
      const auto first = firstWord_.find(bucketAndKey(word));
      // The word is present but no line added it, so its node came with the table and keeps its
      // frequency.
      if (first == firstWord_.end()) {
        ++report_.alreadyInTable;
      } else if (first->second == word) {
        ++report_.repeatedLines;
        const auto node = static_cast<std::size_t>(table_.findNode(word, wordTag));
        // If a changed line gave 10 and a later line in stored form gives 7, the node takes 7; the
        // flag then keeps further lines from replacing it.
        if (storedForm && !storedForm_[node]) {
          table_.frequencies[node] = frequency;
          storedForm_[node] = true;
        }
      } else {
        report_.collisions.push_back({std::u16string(word), first->second});
      }
      break;
    }
    case kInsertNoRoom:
      ++report_.wordsNotAdded;
      break;
  }
}

Encoding DictionaryBuilder::addWordList(std::string_view bytes, Encoding withoutMark) {
  return readWordList(
      bytes, withoutMark,
      {.onLine = [this](uint32_t number, std::u16string_view line) { add(line, number); },
       .onInvalidLine = [this](uint32_t number) { report_.invalidLines.push_back(number); }});
}

}  // namespace tavrin
