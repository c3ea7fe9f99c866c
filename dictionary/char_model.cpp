/*
 * Fills the model's tables, either one character at a time or all at once, keeping rowOf_ in step
 * with the rows.
 */
#include "dictionary/char_model.h"

#include <algorithm>
#include <utility>

namespace tavrin {

CharacterModel::CharacterModel() : rowOf_(kLast - kFirst + 1, 0) {
  start_.fill(kMissingLogProbability);
  for (auto& row : transition_) row.fill(kMissingLogProbability);
  missing_.fill(kMissingLogProbability);
}

void CharacterModel::addCharacter(char16_t c, const std::array<double, kStates>& row) {
  rows_.push_back(row);
  characters_.push_back(c);
  // Taken after the push, so the first row is 1 and 0 stays free for "none"; the 20950 covered
  // characters fit in 16 bits.
  rowOf_[c - kFirst] = static_cast<uint16_t>(rows_.size());
}

void CharacterModel::setCharacters(std::vector<char16_t> characters,
                                   std::vector<std::array<double, kStates>> rows) {
  std::fill(rowOf_.begin(), rowOf_.end(), 0);
  characters_ = std::move(characters);
  rows_ = std::move(rows);
  for (std::size_t i = 0; i < characters_.size(); ++i) {
    rowOf_[characters_[i] - kFirst] = static_cast<uint16_t>(i + 1);
  }
}

}  // namespace tavrin
