#include "index/word_batch.h"

#include <algorithm>
#include <limits>

namespace tavrin {

namespace {

// Slots to start with: room for the distinct words of a usual batch of documents (a few
// thousand) without growing, and small enough to stay in a core's cache.
constexpr std::size_t kFirstSlots = std::size_t{1} << 13;

uint32_t slotOf(const WordIndex::Key& key, uint32_t mask) {
  const uint32_t mixed =
      (key.bucket ^ (static_cast<uint32_t>(key.fingerprint) * 0x85EBCA6Bu)) * 0x9E3779B1u;
  return (mixed ^ (mixed >> 15)) & mask;
}

bool sameWord(const WordIndex::Key& a, const WordIndex::Key& b) {
  return a.bucket == b.bucket && a.fingerprint == b.fingerprint;
}

}  // namespace

WordBatch::WordBatch() : slots_(kFirstSlots, 0), slotMask_(kFirstSlots - 1) {}

void WordBatch::add(const WordIndex::Key& key, int32_t document) {
  if (key.bucket == 0) return;
  // Kept below half full, so that probes stay short; checked before the word is looked for, so
  // that the slot found below is still the word's after growing.
  if (2 * (words_.size() + 1) > slots_.size()) grow();
  if (postings_.size() == static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw IndexFullError("word index batch is full: it already holds 2147483647 postings");
  }
  postings_.push_back(Posting{document, 0});
  const int32_t posting = static_cast<int32_t>(postings_.size());
  lastDocument_ = std::max(lastDocument_, document);
  for (uint32_t s = slotOf(key, slotMask_);; s = (s + 1) & slotMask_) {
    const int32_t at = slots_[s];
    if (at == 0) {
      words_.push_back(BatchWord{key, posting, posting, 1});
      slots_[s] = static_cast<int32_t>(words_.size());
      return;
    }
    BatchWord& w = words_[static_cast<std::size_t>(at - 1)];
    if (sameWord(w.key, key)) {
      postings_[static_cast<std::size_t>(w.lastPosting - 1)].next = posting;
      w.lastPosting = posting;
      ++w.occurrences;
      return;
    }
  }
}

void WordBatch::grow() {
  const std::size_t size = slots_.size() * 2;
  slots_.assign(size, 0);
  slotMask_ = static_cast<uint32_t>(size - 1);
  for (std::size_t i = 0; i < words_.size(); ++i) {
    uint32_t s = slotOf(words_[i].key, slotMask_);
    while (slots_[s] != 0) s = (s + 1) & slotMask_;
    slots_[s] = static_cast<int32_t>(i + 1);
  }
}

void WordBatch::clear() {
  // Clearing only the used slots costs less than the whole table when few words were added.
  if (words_.size() * 8 < slots_.size()) {
    for (const BatchWord& w : words_) {
      uint32_t s = slotOf(w.key, slotMask_);
      while (slots_[s] != 0) {
        slots_[s] = 0;
        s = (s + 1) & slotMask_;
      }
    }
  } else {
    std::fill(slots_.begin(), slots_.end(), 0);
  }
  words_.clear();
  postings_.clear();
  lastDocument_ = -1;
}

std::size_t WordBatch::heldBytes() const {
  return slots_.capacity() * sizeof(int32_t) + words_.capacity() * sizeof(BatchWord) +
         postings_.capacity() * sizeof(Posting);
}

}  // namespace tavrin
