#include "segmenter/char_model_cut.h"

namespace tavrin {

namespace {

using State = CharacterModel::State;
constexpr int kStates = CharacterModel::kStates;

// The two states that may come before each state (B, M, E, S), as the transitions allow.
constexpr State kBefore[kStates][2] = {
    {State::E, State::S},  // B follows the end of a word
    {State::M, State::B},  // M follows B or M
    {State::B, State::M},  // E follows B or M
    {State::S, State::E},  // S follows the end of a word
};
// Of equal scores, the state later in the order B < E < M < S wins, as the comparison of (score,
// state letter) pairs in jieba picks it.
constexpr int kRank[kStates] = {0, 2, 1, 3};

// Of (score a, state x) and (score b, state y): whether the second is the larger pair.
bool better(double b, int y, double a, int x) {
  return b > a || (b == a && kRank[y] > kRank[x]);
}

}  // namespace

std::size_t cutByCharModel(const CharacterModel& model, std::u16string_view text,
                           CharModelScratch& scratch, uint8_t* ends) {
  const std::size_t n = text.size();
  auto& score = scratch.score;
  auto& from = scratch.from;
  {
    const auto& emit = model.emissions(text[0]);
    for (int y = 0; y < kStates; ++y) score[0][y] = model.start(y) + emit[y];
  }
  for (std::size_t t = 1; t < n; ++t) {
    const auto& emit = model.emissions(text[t]);
    for (int y = 0; y < kStates; ++y) {
      double best = 0;
      int bestFrom = -1;
      for (const State x : kBefore[y]) {
        // Summed in jieba's order, so that equal sums there are equal here.
        const double s = score[t - 1][x] + model.transition(x, y) + emit[y];
        if (bestFrom < 0 || better(s, x, best, bestFrom)) {
          best = s;
          bestFrom = x;
        }
      }
      score[t][y] = best;
      from[t][y] = static_cast<uint8_t>(bestFrom);
    }
  }
  // The last character ends a word: E or S.
  int state = better(score[n - 1][State::S], State::S, score[n - 1][State::E], State::E) ? State::S
                                                                                         : State::E;
  // The states from the end back, then the words from the start: a word ends at each E and S.
  uint8_t states[kMaxRunLength];
  for (std::size_t t = n; t-- > 0;) {
    states[t] = static_cast<uint8_t>(state);
    if (t > 0) state = from[t][state];
  }
  std::size_t count = 0;
  for (std::size_t t = 0; t < n; ++t) {
    if (states[t] == State::E || states[t] == State::S) ends[count++] = static_cast<uint8_t>(t + 1);
  }
  return count;
}

}  // namespace tavrin
