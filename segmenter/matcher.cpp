#include "segmenter/matcher.h"

#include <algorithm>

namespace tavrin {

namespace {

// Window of the first scan: 12 characters from p, or the rest of the run when at most 13 remain.
constexpr std::size_t kWindow = 12;

inline bool isWord(const DictionaryTable& dictionary, std::u16string_view candidate) {
  return dictionary.hmx(candidate, wordTag) != 0;
}

}  // namespace

uint8_t wxp(SegmentState& state, const DictionaryTable& dictionary, std::u16string_view hds1) {
  std::vector<std::u16string_view>& longWords = state.longWordsScratch();
  longWords.clear();
  const std::size_t n = hds1.size();
  if (n < 2) return 0;

  // First scan: forward maximum matching. Positions are 1-based as in the run's description;
  // substr() takes p - 1.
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
    std::size_t next = p + 1;
    for (std::size_t q = e; q > p; --q) {
      const std::u16string_view candidate = hds1.substr(p - 1, q - p + 1);
      if (!isWord(dictionary, candidate)) continue;
      if (candidate.size() > 2) longWords.push_back(candidate);
      if (p - stretchStart > 1) state.recordResult(hds1.substr(stretchStart - 1, p - stretchStart));
      state.recordResult(candidate);
      open = true;
      next = q + 1;
      break;
    }
    p = next;
  }
  if (!open) state.recordResult(hds1.substr(stretchStart - 1));

  // Second scan: the shorter words inside every long word, the words it finds included. The list
  // grows while it is worked through, so its size is read anew at every step.
  for (std::size_t k = 0; k < longWords.size(); ++k) {
    const std::u16string_view w = longWords[k];
    const std::size_t m = w.size() - 1;
    std::size_t wp = 1;
    while (wp <= m) {
      std::size_t next = wp + 1;
      // Candidates from wp, longest first, all shorter than w itself.
      for (std::size_t q = std::min(w.size(), wp + m - 1); q > wp; --q) {
        const std::u16string_view candidate = w.substr(wp - 1, q - wp + 1);
        if (!isWord(dictionary, candidate)) continue;
        if (candidate.size() > 2) longWords.push_back(candidate);
        state.recordResult(candidate);
        next = q + 1;
        break;
      }
      wp = next;
    }
  }
  return 0;
}

}  // namespace tavrin
