// A batch of word-index additions grouped by word: the keys of many additions, each with a document
// number relative to the batch, kept as the distinct words in order of their first addition and,
// per word, a chain of the batch's postings. WordIndex::addBatch() then takes one lookup of the
// index per distinct word instead of one per addition, and appends the postings as they lie here,
// which leaves the index exactly as adding the keys one by one in order would.
//
// Ownership: the maker owns it; clear() keeps its buffers, so a batch reused for batches of about
// the same size allocates nothing. Thread safety: one thread at a time adds to it; any number may
// read it (addBatch() among them) while nobody adds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/word_index.h"

namespace tavrin {

struct BatchWord {
  WordIndex::Key key;        // the key of the word's first addition in the batch
  int32_t firstPosting = 0;  // 1-based number of its first posting in the batch
  int32_t lastPosting = 0;   // of its latest
  int32_t occurrences = 0;   // additions of the word in the batch
};

class WordBatch {
 public:
  WordBatch();

  // Adds one addition of the word whose key this is under `document` (a number relative to the
  // batch, not negative); a blank word's key (bucket 0) adds nothing. Two keys are one word when
  // their bucket and fingerprint agree, as in the index.
  void add(const WordIndex::Key& key, int32_t document);

  // Empties the batch, keeping its buffers.
  void clear();

  // The distinct words in order of first addition.
  const std::vector<BatchWord>& words() const { return words_; }
  // The batch's postings in order of addition: posting n of the batch is postings()[n - 1], its
  // pid the relative document number and its next the word's next posting in the batch (0: none).
  const std::vector<Posting>& postings() const { return postings_; }
  // The largest document number added; -1 for an empty batch.
  int32_t lastDocument() const { return lastDocument_; }
  // The bytes the batch's buffers hold, for a caller that frees a batch grown past its usual size.
  std::size_t heldBytes() const;

 private:
  void grow();

  std::vector<int32_t> slots_;  // open addressing: 1 + index into words_, 0 when free
  uint32_t slotMask_ = 0;       // slots_.size() - 1, a power of two minus one
  std::vector<BatchWord> words_;
  std::vector<Posting> postings_;
  int32_t lastDocument_ = -1;
};

}  // namespace tavrin
