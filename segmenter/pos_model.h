// The character model of parts of speech: a hidden Markov model whose states are a character's
// place in a word (B begins a word of two or more characters, M is inside one, E ends one, S is a
// word by itself) joined with the word's part of speech ("Bnr", "Sv"), 256 states in all, with the
// start, transition and emission log probabilities and the states each character may take, as
// jieba's posseg model gives them (data/pos_model.txt). Parts of speech use it on stretches of
// single characters that no dictionary word covers (segmenter/pos_cut.h), where it finds names and
// other words the dictionary lacks, and tags them.
//
// Decoding (cut) compares the same sums in the same order as jieba's viterbi and breaks ties the
// same way (the later state in jieba's order of states), so the words and tags are jieba's.
//
// Ownership: one model per dictionary folder, shared by the dictionaries loaded from it; it never
// changes after it is read. Thread safety: any number of threads may decode with one model, each
// with its own PosModelScratch.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

class PosModel {
 public:
  static constexpr int kStates = 256;

  // Reads the model from its text (the layout is in scripts/make-pos-data). Throws
  // DictionaryError naming `file` and the line when the text is not such a model.
  static PosModel read(std::string_view text, const std::filesystem::path& file);

  // The tag of a state ("nr" of "Bnr") and its place in a word ('B', 'M', 'E' or 'S').
  std::string_view tagOf(int state) const { return tags_[state]; }
  char placeOf(int state) const { return places_[state]; }

  double start(int s) const { return start_[s]; }
  double transition(int from, int to) const { return transition_[from * kStates + to]; }
  // The states that may follow `from` (those with a transition), in jieba's order.
  const std::vector<uint8_t>& successors(int from) const { return successors_[from]; }

  struct Emission {
    uint8_t state;
    double logProbability;
  };
  struct Character {
    std::vector<uint8_t> states;      // the states jieba allows the character; empty: all
    std::vector<Emission> emissions;  // its emissions; every other one is kMissing
  };
  // The character's entry, or null when the model has none (all states, no emission).
  const Character* character(char16_t c) const {
    if (c < first_ || static_cast<std::size_t>(c - first_) >= rowOf_.size()) return nullptr;
    const uint32_t row = rowOf_[c - first_];
    return row == 0 ? nullptr : &characters_[row - 1];
  }

  static constexpr double kMissing = -3.14e100;  // a table entry the model lacks, as in jieba

 private:
  std::array<std::string, kStates> tags_;
  std::array<char, kStates> places_{};
  std::array<double, kStates> start_{};
  std::vector<double> transition_;  // kStates x kStates, -infinity where there is none
  std::array<std::vector<uint8_t>, kStates> successors_;
  char16_t first_ = 0;
  std::vector<uint32_t> rowOf_;  // by c - first_: 1 + the entry of c, 0 for none
  std::vector<Character> characters_;
};

struct PosModelScratch {
  std::vector<std::array<double, PosModel::kStates>> score;
  std::vector<std::array<uint8_t, PosModel::kStates>> from;
  std::vector<std::array<bool, PosModel::kStates>> reached;
  std::vector<uint8_t> states;  // the best state of each character
  std::array<double, PosModel::kStates> emission;
};

// A word the model cuts a stretch into: [start, end) in characters of the stretch, and the state
// whose tag it takes.
struct PosModelWord {
  uint32_t start;
  uint32_t end;
  uint8_t state;
};

// Appends to `out` the words that the model cuts `text` (Han characters of the Basic Multilingual
// Plane, at least one) into, as jieba's posseg cuts a stretch of Han characters: B..E and S are
// words; what the last E leaves is one more word, tagged by the state of its first character.
void cutByPosModel(const PosModel& model, std::u16string_view text, PosModelScratch& scratch,
                   std::vector<PosModelWord>& out);

}  // namespace tavrin
