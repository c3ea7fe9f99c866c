#include "dictionary/builder.h"

#include "dictionary/hash.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

uint64_t bucketAndKey(std::u16string_view word) {
  const uint64_t bucket = hashSlot(m2c(word), kBucketCount);
  const auto key = static_cast<uint32_t>(m2d(word) + wordTag);
  return bucket << 32 | key;
}

}  // namespace

DictionaryBuilder::DictionaryBuilder(DictionaryTable& table) : table_(table) {}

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
  switch (table_.hm(word, wordTag)) {
    case kInsertAdded:
      ++report_.wordsAdded;
      firstWord_.emplace(bucketAndKey(word), word);
      break;
    case kInsertPresent: {
      const auto first = firstWord_.find(bucketAndKey(word));
      if (first == firstWord_.end()) {
        ++report_.alreadyInTable;
      } else if (first->second == word) {
        ++report_.repeatedLines;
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
