// The character model of tokens: a hidden Markov model over four states of a character within a
// word (B begins a word of two or more characters, M is inside one, E ends one, S is a word by
// itself), with the log probabilities of its start, its transitions and each character's emission,
// as jieba's model gives them (data/char_model.txt). Tokens use it on stretches of single
// characters that no dictionary word covers (segmenter/char_model_cut.h), where it finds names and
// other words the dictionary lacks.
//
// Only characters of U+4E00..U+9FD5 are modelled; any other character has no entry. Every table
// entry the model lacks is kMissingLogProbability, as in jieba, so decoding ties where it does.
//
// Ownership: one model per loaded dictionary folder, held by the DictionaryTable through a shared
// pointer, so copies of a table share it; it never changes after it is made.
// Thread safety: once made, any number of threads may read it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tavrin {

// The log probability of what the model never saw: small enough that any path with one loses to
// any path without, yet finite, so that such paths still compare.
inline constexpr double kMissingLogProbability = -3.14e100;

class CharacterModel {
 public:
  enum State : uint8_t { B = 0, M = 1, E = 2, S = 3 };
  static constexpr int kStates = 4;
  static constexpr char16_t kFirst = 0x4E00;  // the characters the model covers
  static constexpr char16_t kLast = 0x9FD5;

  static bool covers(char16_t c) { return c >= kFirst && c <= kLast; }

  CharacterModel();

  // The log probability that a text starts in state s, and that state `to` follows `from`.
  double start(int s) const { return start_[s]; }
  double transition(int from, int to) const { return transition_[from][to]; }
  // The log probabilities of c in states B, M, E and S; all kMissingLogProbability for a character
  // the model has no entry for.
  const std::array<double, kStates>& emissions(char16_t c) const {
    const uint16_t row = covers(c) ? rowOf_[c - kFirst] : 0;
    return row == 0 ? missing_ : rows_[row - 1];
  }

  // Building, for the reader of the model's files: the tables, then one row per character.
  void setStart(int s, double p) { start_[s] = p; }
  void setTransition(int from, int to, double p) { transition_[from][to] = p; }
  // Adds the character's row; c must be covered and not added before.
  void addCharacter(char16_t c, const std::array<double, kStates>& row);
  // Replaces every row at once: rows[i] is that of characters[i], each covered and none twice.
  void setCharacters(std::vector<char16_t> characters,
                     std::vector<std::array<double, kStates>> rows);
  // Every character with a row, in the order they were added, and its row.
  const std::vector<char16_t>& characters() const { return characters_; }

 private:
  std::array<double, kStates> start_;
  std::array<std::array<double, kStates>, kStates> transition_;
  std::vector<uint16_t> rowOf_;  // by c - kFirst: 1 + the row of c in rows_, 0 for none
  std::vector<std::array<double, kStates>> rows_;
  std::vector<char16_t> characters_;
  std::array<double, kStates> missing_;
};

}  // namespace tavrin
