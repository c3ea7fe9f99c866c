/*
 * Gathers list lines into one StoreWord per folded text and settles which line's frequency a
 * repeated word keeps. readWordList splits the bytes and its callback hands each line to the rule
 * for base lists or for added ones. Both rules share words_, storedForm_ and the index at_, where
 * a position means the same word throughout. Call take() last: it moves the words out but leaves
 * their positions in at_.
 */
#include "dictionary/word_store_lists.h"

#include <algorithm>

#include "dictionary/table.h"
#include "dictionary/word_list.h"

namespace tavrin {

namespace {

uint32_t clampFrequency(uint64_t frequency) {
  return static_cast<uint32_t>(std::min<uint64_t>(frequency, UINT32_MAX));
}

}  // namespace

// The pointer holds only until the next push_back, which may move the words.
StoreWord* StoreWordGatherer::find(const std::u16string& text) {
  const auto it = at_.find(text);
  return it == at_.end() ? nullptr : &words_[it->second];
}

void StoreWordGatherer::addBaseLine(std::u16string_view line) {
  const WordListEntry entry = parseWordListLine(line);
  foldWordText(entry.word, folded_);
  if (folded_.empty()) return;
  const uint32_t frequency =
      entry.frequency ? clampFrequency(*entry.frequency) : kDefaultWordFrequency;
  // Written as stored: folding changed nothing but the spaces around it.
  std::u16string_view given = entry.word;
  while (!given.empty() && given.front() == u' ') given.remove_prefix(1);
  while (!given.empty() && given.back() == u' ') given.remove_suffix(1);
  const bool stored = given == folded_;
  // A traditional form with 5, then the simplified form with 7, ends at 7; in the other order 7
  // stays, since the first line was already in stored form.
  if (const auto it = at_.find(folded_); it != at_.end()) {
    if (stored && !storedForm_[it->second]) {
      words_[it->second].frequency = frequency;
      storedForm_[it->second] = true;
    }
    return;
  }
  at_.emplace(folded_, words_.size());
  words_.push_back({folded_, frequency});
  storedForm_.push_back(stored);
}

void StoreWordGatherer::addListLine(std::u16string_view line) {
  const WordListEntry entry = parseWordListLine(line);
  foldWordText(entry.word, folded_);
  if (folded_.empty()) return;
  if (StoreWord* word = find(folded_)) {
    if (entry.frequency) word->frequency = clampFrequency(*entry.frequency);
    return;
  }
  at_.emplace(folded_, words_.size());
  words_.push_back(
      {folded_, entry.frequency ? clampFrequency(*entry.frequency) : kDefaultWordFrequency});
  // Marked as stored so that a later base line cannot replace this frequency.
  storedForm_.push_back(true);
}

Encoding StoreWordGatherer::addBaseList(std::string_view bytes) {
  return readWordList(bytes, Encoding::Utf8,
                      {.onLine = [&](uint32_t, std::u16string_view line) { addBaseLine(line); },
                       .onInvalidLine = [](uint32_t) {}});
}

Encoding StoreWordGatherer::addList(std::string_view bytes, Encoding withoutMark) {
  return readWordList(bytes, withoutMark,
                      {.onLine = [&](uint32_t, std::u16string_view line) { addListLine(line); },
                       .onInvalidLine = [](uint32_t) {}});
}

}  // namespace tavrin
