#include "segmenter/matcher.h"

#include <algorithm>

#include "segmenter/prefix_lookup.h"
#include "segmenter/word_masks.h"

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

  // The words at every position of the run, asked of the dictionary all at once (see
  // segmenter/word_masks.h); runs that the masks do not cover are asked window by window.
  uint16_t masks[kMaxMaskedRun];
  const bool masked = n <= kMaxMaskedRun && hds1.find(u' ') == std::u16string_view::npos;
  if (masked) wordMasks(dictionary, hds1, masks);
  // Length of the longest word of at most `length` characters from 0-based position q of the run.
  const auto longestAt = [&](std::size_t q, std::size_t length) -> std::size_t {
    if (!masked) return longestWordPrefix(dictionary, hds1.substr(q, length));
    const uint32_t within = masks[q] & ((2u << length) - 1);
    return within == 0 ? 0 : 31 - static_cast<std::size_t>(__builtin_clz(within));
  };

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
    const std::size_t found = longestAt(p - 1, e - p + 1);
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
    const std::size_t offset = static_cast<std::size_t>(w.data() - hds1.data());  // w lies in hds1
    std::size_t wp = 1;
    while (wp <= m) {
      // Candidates from wp end at most at the end of w and are shorter than w itself.
      const std::size_t longest = std::min(w.size() - wp + 1, m);
      const std::size_t found = longestAt(offset + wp - 1, longest);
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
