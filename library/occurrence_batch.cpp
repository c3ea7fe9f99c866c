/*
 * Collects the occurrences of word keys by document in a WordBatch, which an OccurrenceIndex can
 * later add in one step.
 */
#include <memory>
#include <stdexcept>

#include "library/occurrence_batch_data.h"

namespace tavrin {

OccurrenceBatch::OccurrenceBatch() : data_(std::make_unique<Data>()) {}
// Defaulted here, where Data is a complete type, as deleting it through the pointer requires.
OccurrenceBatch::~OccurrenceBatch() = default;
OccurrenceBatch::OccurrenceBatch(OccurrenceBatch&&) noexcept = default;
OccurrenceBatch& OccurrenceBatch::operator=(OccurrenceBatch&&) noexcept = default;

void OccurrenceBatch::add(std::span<const WordKey> keys, int32_t document) {
  // Checked before the loop, so a negative number leaves the batch unchanged.
  if (document < 0) {
    throw std::invalid_argument("OccurrenceBatch::add: a document number of 0 or more is needed");
  }
  WordBatch& batch = data_->batch;
  for (const WordKey& k : keys)
    batch.add(WordIndex::Key{k.bucket_, k.hash_, k.fingerprint_}, document);
}

void OccurrenceBatch::clear() {
  data_->batch.clear();
}

std::size_t OccurrenceBatch::size() const {
  return data_->batch.postings().size();
}

std::size_t OccurrenceBatch::heldBytes() const {
  return data_->batch.heldBytes();
}

}  // namespace tavrin
