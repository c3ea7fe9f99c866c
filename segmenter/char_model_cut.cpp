#include "segmenter/char_model_cut.h"

#include <algorithm>

namespace tavrin {

namespace {

using State = CharacterModel::State;

// Of two candidates for a state, the better; of equal scores, the state later in the order
// B < E < M < S, as the comparison of (score, state letter) pairs in jieba picks it. Each state
// has two states that may come before it (B and S follow E or S; M and E follow B or M).
struct Best {
  double score;
  uint8_t from;
};
// `later` wins ties.
inline Best pick(double earlierScore, State earlier, double laterScore, State later) {
  return laterScore >= earlierScore ? Best{laterScore, later} : Best{earlierScore, earlier};
}

}  // namespace

std::size_t cutByCharModel(const CharacterModel& model, std::u16string_view text,
                           CharModelScratch& scratch, uint8_t* ends) {
  using enum CharacterModel::State;
  const std::size_t n = text.size();
  auto& score = scratch.score;
  auto& from = scratch.from;
  {
    const auto& emit = model.emissions(text[0]);
    for (int y = 0; y < CharacterModel::kStates; ++y) score[0][y] = model.start(y) + emit[y];
  }
  const double eb = model.transition(E, B), sb = model.transition(S, B);
  const double mm = model.transition(M, M), bm = model.transition(B, M);
  const double be = model.transition(B, E), me = model.transition(M, E);
  const double ss = model.transition(S, S), es = model.transition(E, S);
  for (std::size_t t = 1; t < n; ++t) {
    const auto& emit = model.emissions(text[t]);
    const double* p = score[t - 1];
    // Each sum in jieba's order, so that equal sums there are equal here.
    const Best b = pick(p[E] + eb + emit[B], E, p[S] + sb + emit[B], S);
    const Best m = pick(p[B] + bm + emit[M], B, p[M] + mm + emit[M], M);
    const Best e = pick(p[B] + be + emit[E], B, p[M] + me + emit[E], M);
    const Best s = pick(p[E] + es + emit[S], E, p[S] + ss + emit[S], S);
    score[t][B] = b.score;
    score[t][M] = m.score;
    score[t][E] = e.score;
    score[t][S] = s.score;
    from[t][B] = b.from;
    from[t][M] = m.from;
    from[t][E] = e.from;
    from[t][S] = s.from;
  }
  // The last character ends a word: E or S (S on a tie).
  int state = score[n - 1][S] >= score[n - 1][E] ? S : E;
  // A word ends at each E and S of the states, which are read from the end back.
  std::size_t count = 0;
  for (std::size_t t = n; t-- > 0;) {
    if (state == E || state == S) ends[count++] = static_cast<uint8_t>(t + 1);
    if (t > 0) state = from[t][state];
  }
  std::reverse(ends, ends + count);
  return count;
}

}  // namespace tavrin
