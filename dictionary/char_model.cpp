#include "dictionary/char_model.h"

namespace tavrin {

CharacterModel::CharacterModel() : rowOf_(kLast - kFirst + 1, 0) {
  start_.fill(kMissingLogProbability);
  for (auto& row : transition_) row.fill(kMissingLogProbability);
  missing_.fill(kMissingLogProbability);
}

void CharacterModel::addCharacter(char16_t c, const std::array<double, kStates>& row) {
  rows_.push_back(row);
  characters_.push_back(c);
  rowOf_[c - kFirst] = static_cast<uint16_t>(rows_.size());
}

}  // namespace tavrin
