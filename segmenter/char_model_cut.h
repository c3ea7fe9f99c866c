// Cutting a stretch of characters by the character model (dictionary/char_model.h): the most
// probable sequence of states B, M, E, S (Viterbi), then a word for each B..E and each S, as
// jieba's finalseg does. Decoding compares the same sums in the same order as jieba and breaks ties
// the same way (the later of the states B < E < M < S), so the words are jieba's.
//
// Ownership: the caller owns the scratch, which is reused between calls (nothing is allocated).
// Thread safety: the model may be shared; each thread passes its own scratch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dictionary/char_model.h"
#include "segmenter/splitter.h"

namespace tavrin {

struct CharModelScratch {
  double score[kMaxRunLength][CharacterModel::kStates];
  uint8_t from[kMaxRunLength][CharacterModel::kStates];  // the best state before, by state
};

// Writes to ends[0..k) the end (code units into `text`) of each of the k words that the model cuts
// `text` into, and returns k. `text` holds 1..kMaxRunLength code units.
std::size_t cutByCharModel(const CharacterModel& model, std::u16string_view text,
                           CharModelScratch& scratch, uint8_t* ends);

}  // namespace tavrin
