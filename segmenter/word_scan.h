// The two scans of the word matcher over one Han run, shared by the classic items (wxp) and the
// tokens. The first scan is forward maximum matching: at each position the longest window prefix
// (12 characters, 13 at one position) that the dictionary holds is the word, and the characters
// between words are unmatched. The second scan finds the shorter words inside every word of three
// or more characters, the words it finds included.
//
// The dictionary is asked through RunWords (segmenter/word_masks.h), made once per run, which
// answers every window from the words at all positions of the run, asked at once.
//
// Ownership: reads the dictionary; `longWords` is the caller's scratch list, reused between calls.
// Thread safety: the dictionary may be shared; each thread passes its own list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "dictionary/table.h"
#include "segmenter/prefix_lookup.h"
#include "segmenter/word_masks.h"

namespace tavrin {

// Window of the first scan: 12 characters from p, or the rest of the run when at most 13 remain.
inline constexpr std::size_t kScanWindow = 12;
static_assert(kScanWindow + 1 == kMaxCandidateLength);

// First scan over `run`, in text order: onStretch(s) for every unmatched stretch of two or more
// characters, just before the word that ends it (or last, for the trailing one), and onWord(w) for
// every word. A single unmatched character is reported to neither. Words of more than two
// characters are appended to `longWords`. Every view points into `run`; `words` is made for it.
template <class OnStretch, class OnWord>
void scanWords(const RunWords& words, std::u16string_view run,
               std::vector<std::u16string_view>& longWords, OnStretch&& onStretch,
               OnWord&& onWord) {
  const std::size_t n = run.size();
  if (n < 2) return;
  // Positions are 1-based as in the run's description; substr() takes p - 1. The last character
  // starts no word, since a word has at least two.
  const std::size_t a = n - 1;
  bool open = true;
  std::size_t stretchStart = 1;
  std::size_t p = 1;
  while (p <= a) {
    if (open) {
      stretchStart = p;
      open = false;
    }
    const std::size_t e = (a - p < kScanWindow) ? n : p + kScanWindow - 1;
    const std::size_t found = words.longestPrefix(run.substr(p - 1, e - p + 1));
    if (found == 0) {
      ++p;  // the unmatched stretch grows by one character
      continue;
    }
    const std::u16string_view word = run.substr(p - 1, found);
    if (word.size() > 2) longWords.push_back(word);
    if (p - stretchStart > 1) onStretch(run.substr(stretchStart - 1, p - stretchStart));
    onWord(word);
    open = true;
    p += found;
  }
  if (!open) onStretch(run.substr(stretchStart - 1));
}

// Second scan: works through longWords[from..] (the list grows while it is worked through, so its
// size is read anew at every step) and calls onWord(w) for each shorter word found inside an entry,
// left to right within it. Found words of more than two characters are appended in turn. Every
// view points into the entry it was found in; the entries lie in the run that `words` is made for.
template <class OnWord>
void scanInnerWords(const RunWords& words, std::vector<std::u16string_view>& longWords,
                    std::size_t from, OnWord&& onWord) {
  for (std::size_t k = from; k < longWords.size(); ++k) {
    const std::u16string_view w = longWords[k];
    const std::size_t m = w.size() - 1;
    std::size_t wp = 1;
    while (wp <= m) {
      // Candidates from wp end at most at the end of w and are shorter than w itself.
      const std::size_t longest = std::min(w.size() - wp + 1, m);
      const std::size_t found = words.longestPrefix(w.substr(wp - 1, longest));
      if (found == 0) {
        ++wp;
        continue;
      }
      const std::u16string_view word = w.substr(wp - 1, found);
      if (word.size() > 2) longWords.push_back(word);
      onWord(word);
      wp += found;
    }
  }
}

}  // namespace tavrin
