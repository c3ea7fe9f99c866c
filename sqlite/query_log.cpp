#include "sqlite/query_log.h"

namespace tavrin_sqlite {
namespace {

struct Log {
  std::vector<QueryString> entries;  // the last kMaxEntries, oldest first
  const void* auxTokenizer = nullptr;
};

Log& threadLog() {
  thread_local Log log;
  return log;
}

// Joins notes [from, ...) into phrases of `sizes`; false when they do not fit exactly.
bool fill(std::span<const QueryString> notes, std::size_t from, std::size_t to,
          std::span<const int> sizes, std::vector<QueryPhrase>& out) {
  out.clear();
  std::size_t at = from;
  for (int size : sizes) {
    QueryPhrase& phrase = out.emplace_back();
    // An empty phrase is one note without tokens ('""'); others take notes until full.
    do {
      if (at == to) return false;
      const QueryString& note = notes[at++];
      phrase.tokens.insert(phrase.tokens.end(), note.tokens.begin(), note.tokens.end());
      phrase.fillers.insert(phrase.fillers.end(), note.fillers.begin(), note.fillers.end());
      phrase.prefix = note.prefix;
    } while (static_cast<int>(phrase.tokens.size()) < size);
    if (static_cast<int>(phrase.tokens.size()) != size) return false;
  }
  return at == to;
}

}  // namespace

void beginQueryString(const void* tokenizer, bool prefix) {
  Log& log = threadLog();
  if (log.entries.size() == kMaxEntries) log.entries.erase(log.entries.begin());
  log.entries.push_back({tokenizer, {}, {}, prefix});
}

void addQueryToken(std::string_view text, bool filler) {
  Log& log = threadLog();
  if (log.entries.empty()) return;
  log.entries.back().tokens.emplace_back(text);
  log.entries.back().fillers.push_back(filler);
}

void noteAuxTokenizer(const void* tokenizer) {
  threadLog().auxTokenizer = tokenizer;
}

const void* lastAuxTokenizer() {
  return threadLog().auxTokenizer;
}

std::span<const QueryString> queryLog() {
  return threadLog().entries;
}

std::vector<std::vector<QueryPhrase>> matchPhrases(std::span<const QueryString> log,
                                                   const void* tokenizer,
                                                   std::span<const int> sizes, std::size_t limit) {
  // Only the notes of this table's tokenizer, in order.
  std::vector<QueryString> notes;
  for (const QueryString& note : log) {
    if (note.tokenizer == tokenizer) notes.push_back(note);
  }
  std::vector<std::vector<QueryPhrase>> found;
  std::vector<QueryPhrase> phrases;
  // Latest end first, then the latest start: the query most recently read wins.
  for (std::size_t to = notes.size(); to > 0 && found.size() < limit; --to) {
    // Each phrase takes at least one note, and a note at least one token or an empty phrase.
    std::size_t most = sizes.size();
    for (int size : sizes) most += static_cast<std::size_t>(size);
    const std::size_t lowest = to > most ? to - most : 0;
    for (std::size_t from = to; from-- > lowest && found.size() < limit;) {
      if (fill(notes, from, to, sizes, phrases)) found.push_back(phrases);
    }
  }
  return found;
}

}  // namespace tavrin_sqlite
