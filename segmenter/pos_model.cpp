/*
 * Turns a text of lines into a PosModel and uses the model to cut a run of characters into tagged
 * words by the Viterbi algorithm. Reading is strictly ordered: the states, the start values, one
 * transition line per state, then the characters; the first line that does not fit throws, so no
 * half-read model is returned. Decoding runs forward over the characters keeping the best score
 * per state, traces the best path back, then groups its places into words. Its working rows live
 * in the caller's scratch, which carries nothing meaningful from one call to the next.
 */
#include "segmenter/pos_model.h"

#include <charconv>
#include <limits>

#include "tavrin/errors.h"
#include "text/codec.h"

namespace tavrin {

namespace {

// The lines of the model's text, with the one at hand for error messages.
class ModelLines {
 public:
  // Keeps a view and a reference, so both the text and the path must outlive this object.
  ModelLines(std::string_view text, const std::filesystem::path& file) : text_(text), file_(file) {}

  bool next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    // A last line without a newline still counts: find gives npos, min turns it into the size, and
    // at_ then passes the end. A newline at the very end yields no extra empty line.
    const std::size_t end = std::min(text_.find('\n', at_), text_.size());
    line = text_.substr(at_, end - at_);
    at_ = end + 1;
    ++number_;
    return true;
  }
  [[noreturn]] void fail(std::string_view what) const {
    throw DictionaryError(file_.string() + ":" + std::to_string(number_) + ": " +
                          std::string(what) +
                          "; regenerate it with scripts/make-pos-data, or copy it again from the "
                          "tavrin build's dic folder");
  }

 private:
  std::string_view text_;
  const std::filesystem::path& file_;
  std::size_t at_ = 0;
  std::size_t number_ = 0;
};

// The next field of `rest` up to `separator` (or the end), taken off it.
std::string_view field(std::string_view& rest, char separator) {
  // Without a separator the whole rest is the field and the rest becomes empty, so "a" and "a"
  // followed by a separator look alike to the caller.
  const std::size_t end = std::min(rest.find(separator), rest.size());
  const std::string_view f = rest.substr(0, end);
  rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
  return f;
}

// The whole text must be consumed, so an empty field or trailing characters are refused.
bool number(std::string_view text, double& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool state(std::string_view text, uint8_t& value) {
  unsigned v = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The range is checked on the wide value, before narrowing: 256 cast to uint8_t would pass for
  // state 0.
  if (error != std::errc() || end != text.data() + text.size() || v >= PosModel::kStates) {
    return false;
  }
  value = static_cast<uint8_t>(v);
  return true;
}

// "S=V" pairs separated by spaces.
template <typename Add>
bool pairs(std::string_view rest, Add add) {
  // An empty rest is valid and adds nothing. Pairs ahead of a bad one have already been added when
  // false comes back, which is harmless here as the callers then throw.
  while (!rest.empty()) {
    std::string_view p = field(rest, ' ');
    const std::string_view s = field(p, '=');
    uint8_t st = 0;
    double v = 0;
    if (!state(s, st) || !number(p, v)) return false;
    add(st, v);
  }
  return true;
}

}  // namespace

PosModel PosModel::read(std::string_view text, const std::filesystem::path& file) {
  PosModel model;
  ModelLines lines(text, file);
  std::string_view line;
  if (!lines.next(line) || field(line, '\t') != "states") lines.fail("no line of states");
  for (int s = 0; s < kStates; ++s) {
    const std::string_view name = field(line, ' ');
    if (name.size() < 2 || std::string_view("BMES").find(name[0]) == std::string_view::npos) {
      lines.fail("not " + std::to_string(kStates) + " states");
    }
    model.places_[s] = name[0];
    model.tags_[s] = std::string(name.substr(1));
  }
  if (!lines.next(line) || field(line, '\t') != "start") lines.fail("no line of start values");
  for (int s = 0; s < kStates; ++s) {
    if (!number(field(line, ' '), model.start_[s])) lines.fail("not a start value per state");
  }
  // With minus infinity as the default, a sum over an absent transition loses to any finite one.
  model.transition_.assign(kStates * kStates, -std::numeric_limits<double>::infinity());
  for (int s = 0; s < kStates; ++s) {
    uint8_t from = 0;
    // The order of the tests matters: each field call takes its piece off the line, leaving only
    // the pairs.
    if (!lines.next(line) || field(line, '\t') != "trans" || !state(field(line, '\t'), from) ||
        from != s) {
      lines.fail("not a line of transitions for each state in turn");
    }
    if (!pairs(line, [&](uint8_t to, double v) {
          model.transition_[from * kStates + to] = v;
          model.successors_[from].push_back(to);
        })) {
      lines.fail("a transition that is not STATE=VALUE");
    }
  }
  std::vector<char16_t> codes;
  while (lines.next(line)) {
    if (line.empty()) continue;
    const std::string_view c = field(line, '\t');
    const std::u16string u = utf8ToUtf16(c);
    // Strictly ascending order also refuses duplicates, and lets the first and last codes give the
    // span of rowOf_ below. A character outside the plane becomes two code units and fails the
    // size test.
    if (u.size() != 1 || (!codes.empty() && u[0] <= codes.back())) {
      lines.fail("a character that is not one of the Basic Multilingual Plane, in order");
    }
    Character entry;
    std::string_view allowed = field(line, '\t');
    while (!allowed.empty()) {
      uint8_t s = 0;
      if (!state(field(allowed, ' '), s)) lines.fail("an allowed state that is no state");
      entry.states.push_back(s);
    }
    if (!pairs(line, [&](uint8_t s, double v) { entry.emissions.push_back({s, v}); })) {
      lines.fail("an emission that is not STATE=VALUE");
    }
    codes.push_back(u[0]);
    model.characters_.push_back(std::move(entry));
  }
  // Must precede front() and back(), which need a non-empty list.
  if (codes.empty()) lines.fail("no characters");
  model.first_ = codes.front();
  // For the characters U+4E00 and U+4E03 the rows are 1, 0, 0, 2: an entry's index plus one, with
  // 0 left for gaps.
  model.rowOf_.assign(codes.back() - codes.front() + 1, 0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    model.rowOf_[codes[i] - model.first_] = static_cast<uint32_t>(i + 1);
  }
  return model;
}

void cutByPosModel(const PosModel& model, std::u16string_view text, PosModelScratch& scratch,
                   std::vector<PosModelWord>& out) {
  constexpr int kStates = PosModel::kStates;
  const std::size_t n = text.size();
  if (n == 0) return;
  // The rows only grow, so they may hold values of an earlier text. Scores and back pointers are
  // written for reached states alone; check reached before reading a score.
  if (scratch.score.size() < n) {
    scratch.score.resize(n);
    scratch.from.resize(n);
    scratch.reached.resize(n);
    scratch.states.resize(n);
  }
  auto& emission = scratch.emission;
  const auto setEmission = [&](const PosModel::Character* c) {
    // The default is huge but finite, so a path through a missing emission can still be compared.
    // It swamps ordinary values: -3.14e100 plus -5 is still -3.14e100 in a double, so such sums
    // often tie.
    emission.fill(PosModel::kMissing);
    if (c != nullptr) {
      for (const PosModel::Emission& e : c->emissions) emission[e.state] = e.logProbability;
    }
  };
  // The states a character may take: those jieba allows it, or all when it has none listed.
  const auto allows = [](const PosModel::Character* c, std::array<bool, kStates>& in) {
    if (c == nullptr || c->states.empty()) {
      in.fill(true);
      return;
    }
    in.fill(false);
    for (uint8_t s : c->states) in[s] = true;
  };

  std::array<bool, kStates> allowed;
  std::array<bool, kStates> expected;
  std::array<uint8_t, kStates> previous;
  {
    const PosModel::Character* c = model.character(text[0]);
    setEmission(c);
    allows(c, scratch.reached[0]);
    for (int y = 0; y < kStates; ++y) {
      if (scratch.reached[0][y]) scratch.score[0][y] = model.start(y) + emission[y];
    }
  }
  for (std::size_t t = 1; t < n; ++t) {
    const auto& reachedBefore = scratch.reached[t - 1];
    const auto& scoreBefore = scratch.score[t - 1];
    // The states of the character before that have any transition, and where they may go.
    std::size_t previousCount = 0;
    expected.fill(false);
    bool anyExpected = false;
    for (int y0 = 0; y0 < kStates; ++y0) {
      // A state without successors cannot carry the path on, so it is left out of the candidates.
      if (!reachedBefore[y0] || model.successors(y0).empty()) continue;
      previous[previousCount++] = static_cast<uint8_t>(y0);
      for (uint8_t y : model.successors(y0)) expected[y] = anyExpected = true;
    }
    const PosModel::Character* c = model.character(text[t]);
    setEmission(c);
    allows(c, allowed);
    auto& reached = scratch.reached[t];
    bool any = false;
    for (int y = 0; y < kStates; ++y) {
      reached[y] = allowed[y] && expected[y];
      any = any || reached[y];
    }
    // When no allowed state can follow, the transitions win over the character's own list; when
    // nothing can follow at all, every state is open. Each row thus has at least one reached
    // state.
    if (!any) {
      for (int y = 0; y < kStates; ++y) reached[y] = anyExpected ? expected[y] : true;
    }
    for (int y = 0; y < kStates; ++y) {
      if (!reached[y]) continue;
      // The largest (sum, state) pair: of equal sums, the later state, as Python's max of tuples.
      double best = -std::numeric_limits<double>::infinity();
      int bestFrom = -1;
      for (std::size_t k = 0; k < previousCount; ++k) {
        const int y0 = previous[k];
        const double v = scoreBefore[y0] + model.transition(y0, y) + emission[y];
        // The bestFrom test accepts the first candidate even at minus infinity, which v > best
        // would refuse. Hence bestFrom stays -1 only when there are no candidates.
        if (bestFrom < 0 || v > best || (v == best && y0 > bestFrom)) {
          best = v;
          bestFrom = y0;
        }
      }
      if (bestFrom < 0) {  // no state before has a transition: start afresh
        best = model.start(y) + emission[y];
        bestFrom = 0;
      }
      scratch.score[t][y] = best;
      scratch.from[t][y] = static_cast<uint8_t>(bestFrom);
    }
  }
  double best = 0;
  int last = -1;
  for (int y = 0; y < kStates; ++y) {
    // Unreached states may hold stale scores, so they are skipped. As some state is reached, last
    // ends up a valid index.
    if (!scratch.reached[n - 1][y]) continue;
    const double v = scratch.score[n - 1][y];
    if (last < 0 || v > best || (v == best && y > last)) {
      best = v;
      last = y;
    }
  }
  // from[i][s] is the state at i - 1 on the best path to s at i; row 0 has no predecessor and is
  // never filled.
  for (std::size_t i = n; i-- > 0;) {
    scratch.states[i] = static_cast<uint8_t>(last);
    if (i > 0) last = scratch.from[i][last];
  }
  // The states B M E S B give [0, 3) and [3, 4); next is then 4, and the unfinished B is left for
  // the tail below as [4, 5).
  std::size_t begin = 0;
  std::size_t next = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t s = scratch.states[i];
    switch (model.placeOf(s)) {
      case 'B':
        begin = i;
        break;
      case 'E':
        out.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(i + 1), s});
        next = i + 1;
        break;
      case 'S':
        out.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1), s});
        next = i + 1;
        break;
      default:
        break;
    }
  }
  if (next < n) {
    out.push_back({static_cast<uint32_t>(next), static_cast<uint32_t>(n), scratch.states[next]});
  }
}

}  // namespace tavrin
