#include <memory>
#include <new>
#include <stdexcept>

#include "index/word_index.h"
#include "library/occurrence_batch_data.h"
#include "tavrin/tavrin.h"
#include "text/decoder.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

// A word in the form documents' items are indexed in: decoded, then simplified and lower-cased
// (WordIndex trims the spaces). add() and find() both go through here, so a word added is found
// by the same word, and by its traditional or upper-case spelling.
void normaliseWord(std::string_view word, std::u16string& out) {
  out.clear();
  threadDecoder(Encoding::Utf8).decodeAppend(word, out, nullptr, normaliseMap());
}

}  // namespace

struct OccurrenceIndex::Data {
  WordIndex index;
  std::u16string word;  // scratch for add() and addItems()
};

OccurrenceIndex::OccurrenceIndex() : data_(std::make_unique<Data>()) {}
OccurrenceIndex::~OccurrenceIndex() = default;
OccurrenceIndex::OccurrenceIndex(OccurrenceIndex&&) noexcept = default;
OccurrenceIndex& OccurrenceIndex::operator=(OccurrenceIndex&&) noexcept = default;

void OccurrenceIndex::add(std::string_view word, int32_t document) {
  // Called for every item of every document: decoding into the kept scratch allocates nothing
  // once it has grown.
  normaliseWord(word, data_->word);
  data_->index.whm(data_->word, document);
}

void OccurrenceIndex::addItems(const Items& items, int32_t document) {
  // Items are normalised already, and are indexed as they are: normalising a normalised text
  // again does not always leave it as it is (the map's chains, e.g. U+216A -> U+217A -> "?").
  TextDecoder& decoder = threadDecoder(Encoding::Utf8);
  for (const auto* list : {&items.words, &items.runs}) {
    for (std::string_view item : *list) {
      data_->word.clear();
      decoder.decodeAppend(item, data_->word);
      data_->index.whm(data_->word, document);
    }
  }
}

std::size_t OccurrenceIndex::appendItemKeys(Segmenter& segmenter, std::string_view document,
                                            Encoding encoding, std::vector<WordKey>& keys) {
  return segmenter.appendItemKeys(document, encoding, keys);
}

void OccurrenceIndex::add(std::span<const WordKey> keys, std::span<const int32_t> documents) {
  if (keys.size() != documents.size()) {
    throw std::invalid_argument("OccurrenceIndex::add: as many documents as keys are needed");
  }
  // Each addition reads a bucket of the 8 MB table, then its entry, then the entry's latest
  // posting, each a likely cache miss that depends on the one before. Reading ahead in three
  // steps keeps about kAhead keys' reads in flight: the bucket of key k + 3 * kAhead, the entry of
  // key k + 2 * kAhead (its bucket has arrived by then) and the posting of key k + kAhead.
  constexpr std::size_t kAhead = 8;
  WordIndex& index = data_->index;
  const auto key = [&keys](std::size_t k) {
    const WordKey& w = keys[k];
    return WordIndex::Key{w.bucket_, w.hash_, w.fingerprint_};
  };
  const std::size_t n = keys.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + 3 * kAhead < n) index.prefetchBucket(key(k + 3 * kAhead));
    if (k + 2 * kAhead < n) index.prefetchEntry(key(k + 2 * kAhead));
    if (k + kAhead < n) index.prefetchPosting(key(k + kAhead));
    index.addKey(key(k), documents[k]);
  }
}

void OccurrenceIndex::add(const OccurrenceBatch& batch, int32_t firstDocument) {
  data_->index.addBatch(batch.data_->batch, firstDocument);
}

void OccurrenceIndex::reserve(int64_t postings) {
  if (postings <= 0) return;
  try {
    data_->index.reservePostings(static_cast<std::size_t>(postings));
  } catch (const std::bad_alloc&) {
    // Only a hint: the postings grow as they are added instead.
  }
}

OccurrenceIndex::Postings OccurrenceIndex::find(std::string_view word) const {
  Postings result;
  std::u16string normalised;
  normaliseWord(word, normalised);
  const int32_t entry = data_->index.find(normalised);
  if (entry <= 0) return result;
  result.occurrences = data_->index.wordEntries()[static_cast<std::size_t>(entry)].occurrences;
  for (int32_t document : data_->index.postingsOf(entry)) result.documents.push_back(document);
  return result;
}

int64_t OccurrenceIndex::entryCount() const {
  return data_->index.wordEntryCount();
}

int64_t OccurrenceIndex::postingCount() const {
  return data_->index.postingCount();
}

}  // namespace tavrin
