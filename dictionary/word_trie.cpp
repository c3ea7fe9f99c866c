#include "dictionary/word_trie.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <queue>

namespace tavrin {

WordTrie::WordTrie() : cells_{Cell{0, -1, kNoWord}}, codes_(kCodeUnits, 0) {}

namespace {

// The smallest free cell at or after i, over cells that only ever become used: each used cell
// points past itself, and the path is halved on every question.
class FreeCells {
 public:
  std::size_t find(std::size_t i) {
    grow(i + 1);
    while (next_[i] != i) {
      next_[i] = next_[next_[i]];
      i = next_[i];
      grow(i + 1);
    }
    return i;
  }
  void use(std::size_t i) {
    grow(i + 2);
    next_[i] = i + 1;
  }
  bool isFree(std::size_t i) { return find(i) == i; }

 private:
  void grow(std::size_t size) {
    for (std::size_t k = next_.size(); k < size; ++k) next_.push_back(k);
  }
  std::vector<std::size_t> next_;
};

// How many holes a cell of several children may try before the search for later ones starts past
// the first of them: the region before is then nearly full, and trying every hole in it again for
// each cell made the build quadratic.
constexpr std::size_t kDenseTries = 1024;

}  // namespace

WordTrie WordTrie::build(const std::vector<std::u16string_view>& words,
                         const std::vector<uint32_t>& numbers, const std::vector<double>& weights) {
  WordTrie trie;
  trie.wordCount_ = words.size();
  // Codes by how often each unit occurs, the most frequent first.
  std::vector<uint32_t> counts(kCodeUnits, 0);
  for (const std::u16string_view w : words) {
    for (const char16_t u : w) ++counts[u];
    trie.longestWord_ = std::max(trie.longestWord_, w.size());
  }
  std::vector<uint32_t> units;
  for (uint32_t u = 0; u < kCodeUnits; ++u) {
    if (counts[u] != 0) units.push_back(u);
  }
  std::stable_sort(units.begin(), units.end(),
                   [&](uint32_t a, uint32_t b) { return counts[a] > counts[b]; });
  for (std::size_t k = 0; k < units.size(); ++k) {
    trie.codes_[units[k]] = static_cast<uint16_t>(k + 1);
  }
  const auto codeCount = static_cast<int32_t>(units.size());

  std::vector<Cell>& cells = trie.cells_;
  FreeCells free;
  free.use(0);
  struct Pending {
    int32_t cell;
    std::size_t lo, hi, depth;
  };
  struct Child {
    int32_t code;
    std::size_t lo, hi;
  };
  // Cells are placed the most used prefixes first (the sum of their words' weights), so that those
  // take the first free cells, near the root and near each other: the cells most walks read lie
  // in few cache lines. Of equal sums, in the order of the texts.
  std::vector<double> sums(words.size() + 1, 0);
  for (std::size_t i = 0; i < words.size(); ++i) {
    sums[i + 1] = sums[i] + (weights.empty() ? 1.0 : weights[i]);
  }
  const auto before = [&](const Pending& a, const Pending& b) {
    const double wa = sums[a.hi] - sums[a.lo];
    const double wb = sums[b.hi] - sums[b.lo];
    return wa != wb ? wa < wb : a.lo > b.lo;
  };
  std::priority_queue<Pending, std::vector<Pending>, decltype(before)> queue(before);
  if (!words.empty()) queue.push({0, 0, words.size(), 0});
  std::vector<Child> children;
  std::size_t searchFrom = 0;
  while (!queue.empty()) {
    Pending p = queue.top();
    queue.pop();
    if (words[p.lo].size() == p.depth) {
      cells[p.cell].word = static_cast<int32_t>(numbers.empty() ? p.lo : numbers[p.lo]);
      ++p.lo;
    }
    if (p.lo == p.hi) continue;
    children.clear();
    for (std::size_t i = p.lo; i < p.hi;) {
      const char16_t u = words[i][p.depth];
      std::size_t j = i + 1;
      while (j < p.hi && words[j][p.depth] == u) ++j;
      children.push_back({trie.codes_[u], i, j});
      i = j;
    }
    const int32_t lowest =
        std::min_element(children.begin(), children.end(), [](const Child& a, const Child& b) {
          return a.code < b.code;
        })->code;
    // A cell with one child takes the first free cell that leaves its base at 0 or more. One with
    // more starts at searchFrom, past the holes that many such cells failed to fit into already.
    const bool several = children.size() > 1;
    const std::size_t start = static_cast<std::size_t>(lowest);
    std::size_t f = free.find(several ? std::max(start, searchFrom) : start);
    std::size_t tried[kDenseTries];  // the last holes tried, by try number
    std::size_t tries = 0;
    int32_t base = 0;
    for (;; f = free.find(f + 1), ++tries) {
      tried[tries % kDenseTries] = f;
      base = static_cast<int32_t>(f) - lowest;
      bool fits = true;
      for (const Child& c : children) {
        if (!free.isFree(static_cast<std::size_t>(base + c.code))) {
          fits = false;
          break;
        }
      }
      if (fits) break;
    }
    // Past the holes that all but the last few tries failed on.
    if (several && tries >= kDenseTries) {
      searchFrom = std::max(searchFrom, tried[(tries + 1) % kDenseTries]);
    }
    const auto needed = static_cast<std::size_t>(base + codeCount + 1);
    if (cells.size() < needed) cells.resize(needed, Cell{0, -1, kNoWord});
    cells[p.cell].base = base;
    for (const Child& c : children) {
      const int32_t t = base + c.code;
      free.use(static_cast<std::size_t>(t));
      cells[t].check = p.cell;
      queue.push({t, c.lo, c.hi, p.depth + 1});
    }
  }
  // Every cell's base + code inside the array, children or none.
  std::size_t last = 0;
  for (std::size_t s = 0; s < cells.size(); ++s) {
    if (cells[s].check >= 0 || s == 0) last = s;
  }
  int32_t highestBase = 0;
  for (const Cell& c : cells) highestBase = std::max(highestBase, c.base);
  cells.resize(
      std::max<std::size_t>(last + 1, static_cast<std::size_t>(highestBase + codeCount + 1)),
      Cell{0, -1, kNoWord});
  return trie;
}

int32_t WordTrie::find(std::u16string_view text) const {
  if (text.empty()) return kNoWord;
  int32_t s = 0;
  for (const char16_t u : text) {
    const uint32_t code = codes_[u];
    if (code == 0) return kNoWord;
    const int32_t t = cells_[s].base + static_cast<int32_t>(code);
    if (cells_[t].check != s) return kNoWord;
    s = t;
  }
  return cells_[s].word;
}

std::string WordTrie::fromArrays(std::vector<Cell> cells, std::vector<uint16_t> codes,
                                 std::size_t words, std::size_t longestWord, WordTrie& into) {
  if (codes.size() != kCodeUnits) return "the code table has the wrong size";
  if (cells.empty()) return "there are no cells";
  if (words > cells.size()) return "more words than cells";
  // Codes name units one for one: code k, if used, by exactly one unit, and 1..K all used.
  std::vector<int32_t> unitOf(kCodeUnits + 1, -1);
  int32_t codeCount = 0;
  for (std::size_t u = 0; u < kCodeUnits; ++u) {
    const uint16_t c = codes[u];
    if (c == 0) continue;
    if (unitOf[c] != -1) return "code " + std::to_string(c) + " names two code units";
    unitOf[c] = static_cast<int32_t>(u);
    codeCount = std::max<int32_t>(codeCount, c);
  }
  for (int32_t c = 1; c <= codeCount; ++c) {
    if (unitOf[c] == -1) return "code " + std::to_string(c) + " names no code unit";
  }
  const auto size = static_cast<int64_t>(cells.size());
  if (cells[0].check != -1) return "the root has a parent";
  for (int64_t s = 0; s < size; ++s) {
    const Cell& c = cells[s];
    if (c.base < 0 || int64_t{c.base} + codeCount >= size) {
      return "cell " + std::to_string(s) + " has its children at " + std::to_string(c.base) +
             ", outside the " + std::to_string(size) + " cells";
    }
    if (c.check < -1 || c.check >= size) {
      return "cell " + std::to_string(s) + " names parent " + std::to_string(c.check) +
             ", outside the cells";
    }
    if (c.word < -1 || c.word >= static_cast<int64_t>(words)) {
      return "cell " + std::to_string(s) + " holds word " + std::to_string(c.word) +
             ", beyond the " + std::to_string(words) + " words";
    }
  }
  // Every word in exactly one cell, so that numbers name words one for one. Whether a walk from
  // the root reaches each, and whether each cell is the child its parent names, is not asked of
  // a file (each would cost a read of another cell, at random): the walks stay inside the cells
  // either way, since every one tests the parent it reaches.
  std::vector<uint8_t> held(words, 0);
  for (int64_t s = 0; s < size; ++s) {
    const int32_t w = cells[s].word;
    if (w == kNoWord) continue;
    if (s == 0) return "the root holds word " + std::to_string(w) + ", an empty text";
    if (held[w]++ != 0) return "word " + std::to_string(w) + " ends in two cells";
  }
  for (std::size_t w = 0; w < words; ++w) {
    if (held[w] == 0) return "word " + std::to_string(w) + " ends in no cell";
  }
  into.longestWord_ = std::min<std::size_t>(longestWord, cells.size());
  into.cells_ = std::move(cells);
  into.codes_ = std::move(codes);
  into.wordCount_ = words;
  return "";
}

}  // namespace tavrin
