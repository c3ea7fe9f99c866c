// What an OccurrenceBatch holds behind the public API: the index layer's WordBatch, which
// OccurrenceIndex::add(batch, ...) hands to its WordIndex.
//
// Ownership: each OccurrenceBatch owns one. Thread safety: that of WordBatch.
#pragma once

#include "index/word_batch.h"
#include "tavrin/tavrin.h"

namespace tavrin {

struct OccurrenceBatch::Data {
  WordBatch batch;
};

}  // namespace tavrin
