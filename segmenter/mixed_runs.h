// The parts of runs that mix letters and digits or join them with - . + # & _ (iPhone15, Mate60Pro,
// USB3.0, Wi-Fi6, COVID-19, C++, C#, .NET, H5N1), for index mode: each such run also gives
// its parts and every stretch of parts in a row, so that any part or the whole finds it.
//
// A number of digits and full stops by itself (3.14) stays whole. A compound is a stretch of the
// folded text made of ASCII letters and digits, cut into parts where
// letters meet digits and at each joiner (one of - . + # & _ between two of them); a leading `.`
// (.net) and a trailing run of up to two `+` or `#` (c++, c#) belong to the whole. The tokens of
// the runs stay as they were (wi at p, fi6 at p + 1: a run is one unit); each run gives, colocated
// at its own position, the stretches of parts that start in it but itself, which a query can give
// as one token: those with no joiner (mate60 in mate60pro, 15 in iphone15), those whose only
// joiners are full stops between digits (3.0 in usb3.0), and those tied by - or _, which are given
// without them (wifi, wifi6 at p for wi-fi6; fi, 6 at p + 1), since people write the same name
// both ways (Wi-Fi and WiFi, COVID-19 and COVID19) and a query of Wi-Fi is the phrase wi fi, which
// the runs' own tokens find. The whole with its leading `.` or trailing `++`/`#` is given too
// (.net, c++, c#), for engines that look a token up by its text. A phrase of the whole is the
// runs' own tokens, so it still finds only the whole. A run whose letters are not all ASCII is
// left alone; stretches are at most kMaxMixedParts parts.
//
// Ownership: none; pure functions over the caller's text. Thread safety: any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrin {

inline constexpr std::size_t kMaxMixedParts = 8;

// Calls emit(start, end, numeric, hyphenated) for each stretch of parts that starts in the run
// [start, end) of the folded `text`, the run's own span left out; numeric says it starts with a
// digit, hyphenated that it holds a - or _, whose token text is the joined form
// (segmenter/joined_forms.h). Allocates nothing.
template <class Emit>
void forEachMixedRunPart(std::u16string_view text, std::size_t start, std::size_t end, Emit&& emit);

namespace mixed_runs {

inline bool isLetter(char16_t c) {
  return c >= u'a' && c <= u'z';
}
inline bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
inline bool isAlnum(char16_t c) {
  return isLetter(c) || isDigit(c);
}
inline bool isJoiner(char16_t c) {
  return c == u'-' || c == u'.' || c == u'+' || c == u'#' || c == u'&' || c == u'_';
}

// The end of the part that starts at `at` (a letter or digit).
inline std::size_t partEnd(std::u16string_view text, std::size_t at) {
  const bool digit = isDigit(text[at]);
  std::size_t j = at + 1;
  while (j < text.size() && isAlnum(text[j]) && isDigit(text[j]) == digit) ++j;
  return j;
}

// Where the next part after the part ending at `at` starts, or npos when the compound ends there.
inline std::size_t nextPart(std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return std::u16string_view::npos;
  if (isAlnum(text[at])) return at;  // letters meet digits
  if (isJoiner(text[at]) && at + 1 < text.size() && isAlnum(text[at + 1])) return at + 1;
  return std::u16string_view::npos;
}

// The end of the whole compound's trailing `++` or `#` after its last part, which ends at `at`.
inline std::size_t trailingEnd(std::u16string_view text, std::size_t at) {
  std::size_t j = at;
  while (j < text.size() && j < at + 2 && (text[j] == u'+' || text[j] == u'#')) ++j;
  if (j < text.size() && (isAlnum(text[j]) || isJoiner(text[j]))) return at;
  return j;
}

}  // namespace mixed_runs

// A quick look, inline in the token loop: false when the run [start, end) can give no part (one
// kind of character, or a number of digits and full stops, with no joiner tying it to a
// neighbour), as most runs are.
inline bool mayHaveMixedParts(std::u16string_view text, std::size_t start, std::size_t end) {
  using namespace mixed_runs;
  const std::size_t n = text.size();
  if (start > 0 && isJoiner(text[start - 1]) &&
      (text[start - 1] == u'.' || (start >= 2 && isAlnum(text[start - 2])))) {
    return true;
  }
  if (end < n && (text[end] == u'+' || text[end] == u'#' ||
                  (isJoiner(text[end]) && end + 1 < n && isAlnum(text[end + 1])))) {
    return true;
  }
  bool letters = false, digits = false;
  for (std::size_t i = start; i < end; ++i) {
    letters = letters || isLetter(text[i]);
    digits = digits || isDigit(text[i]);
    if (!isAlnum(text[i]) && text[i] != u'.') return true;
  }
  return letters && digits;
}

template <class Emit>
void forEachMixedRunPart(std::u16string_view text, std::size_t start, std::size_t end,
                         Emit&& emit) {
  using namespace mixed_runs;
  // Most runs are one part (a word, a number) between spaces or Han text: nothing to give.
  if (partEnd(text, start) == end && nextPart(text, end) == std::u16string_view::npos &&
      (end == text.size() || (text[end] != u'+' && text[end] != u'#')) &&
      (start == 0 || !isJoiner(text[start - 1]))) {
    return;
  }
  bool letters = false;
  for (std::size_t i = start; i < end; ++i) {
    if (!isAlnum(text[i]) && !(text[i] == u'.' && i > start && i + 1 < end)) return;
    letters = letters || isLetter(text[i]);
  }
  // A number of digits and full stops by itself (3.14, 1.2.3) stays whole: its parts would be
  // single digits, which nearly every text holds.
  if (!letters && (end == text.size() || !isJoiner(text[end])) &&
      (start == 0 || !isJoiner(text[start - 1]))) {
    return;
  }
  // The compound starts here unless a joiner ties this run to an earlier one.
  const bool first = start < 2 || !isJoiner(text[start - 1]) || !isAlnum(text[start - 2]);
  const bool leadingDot = first && start >= 1 && text[start - 1] == u'.' &&
                          (start < 2 || !isAlnum(text[start - 2])) && isLetter(text[start]);
  for (std::size_t a = start; a < end;) {
    const std::size_t aEnd = partEnd(text, a);
    std::size_t b = a, bEnd = aEnd, parts = 1;
    bool hyphenated = false, plain = true;
    for (;;) {
      const bool whole = a == start && first;
      const std::size_t next = nextPart(text, bEnd);
      const bool last = next == std::u16string_view::npos || parts == kMaxMixedParts;
      const std::size_t stop = whole && last ? trailingEnd(text, bEnd) : bEnd;
      if (!(a == start && bEnd == end) && plain) emit(a, bEnd, isDigit(text[a]), hyphenated);
      if (whole && last && stop != bEnd) emit(a, stop, isDigit(text[a]), false);
      if (whole && last && leadingDot) emit(a - 1, stop, false, false);
      if (last) break;
      // The joiner before the next part, if any.
      if (next != bEnd) {
        const char16_t j = text[bEnd];
        if (j == u'-' || j == u'_') {
          hyphenated = true;
        } else if (!(j == u'.' && isDigit(text[bEnd - 1]) && isDigit(text[next]))) {
          plain = false;  // a stretch that holds it is no token a query gives
        }
      }
      b = next;
      bEnd = partEnd(text, b);
      ++parts;
    }
    (void)b;
    const std::size_t after = nextPart(text, aEnd);
    if (after == std::u16string_view::npos || after >= end) break;
    a = after;
  }
}

}  // namespace tavrin
