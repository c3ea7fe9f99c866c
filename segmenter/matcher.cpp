#include "segmenter/matcher.h"

#include <algorithm>

#include "segmenter/prefix_lookup.h"

namespace tavrin {

namespace {

// Window of the first scan: 12 characters from p, or the rest of the run when at most 13 remain.
constexpr std::size_t kWindow = 12;
static_assert(kWindow + 1 == kMaxCandidateLength);

}  // namespace

uint8_t wxp(SegmentState& state, const DictionaryTable& dictionary, std::u16string_view hds1) {
  std::vector<std::u16string_view>& longWords = state.longWordsScratch();
  longWords.clear();
  const std::size_t n = hds1.size();
  if (n < 2) return 0;

  // First scan: forward maximum matching. Positions are 1-based as in the run's description;
  // substr() takes p - 1. At each p the candidates are the window's prefixes, longest first.
  const std::size_t a = n - 1;
  bool open = true;
  std::size_t stretchStart = 1;
  std::size_t p = 1;
  while (p <= a) {
    if (open) {
      stretchStart = p;
      open = false;
    }
    const std::size_t e = (a - p < kWindow) ? n : p + kWindow - 1;
    const std::size_t found = longestWordPrefix(dictionary, hds1.substr(p - 1, e - p + 1));
    if (found == 0) {
      ++p;  // the unmatched stretch grows by one character
      continue;
    }
    const std::u16string_view word = hds1.substr(p - 1, found);
    if (word.size() > 2) longWords.push_back(word);
    if (p - stretchStart > 1) state.recordResult(hds1.substr(stretchStart - 1, p - stretchStart));
    state.recordResult(word);
    open = true;
    p += found;
  }
  if (!open) state.recordResult(hds1.substr(stretchStart - 1));

  // Second scan: the shorter words inside every long word, the words it finds included. The list
  // grows while it is worked through, so its size is read anew at every step.
  for (std::size_t k = 0; k < longWords.size(); ++k) {
    const std::u16string_view w = longWords[k];
    const std::size_t m = w.size() - 1;
    std::size_t wp = 1;
    while (wp <= m) {
      // Candidates from wp end at most at the end of w and are shorter than w itself.
      const std::size_t longest = std::min(w.size() - wp + 1, m);
      const std::size_t found = longestWordPrefix(dictionary, w.substr(wp - 1, longest));
      if (found == 0) {
        ++wp;
        continue;
      }
      const std::u16string_view word = w.substr(wp - 1, found);
      if (word.size() > 2) longWords.push_back(word);
      state.recordResult(word);
      wp += found;
    }
  }
  return 0;
}

}  // namespace tavrin
