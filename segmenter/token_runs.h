// The run splitter of the token path: cuts a text folded for tokens (text/token_fold.h) into runs
// of Han characters, of numbers and of letters, judging characters by ICU's properties
// (text/token_chars.h), so that no letter or digit of any script separates runs. On ASCII text the
// runs are those of the classic splitter (segmenter/splitter.h), which the classic items keep
// using.
//
//   - A Han run: Han characters of the Basic Multilingual Plane, which the dictionary's words are
//     made of (every block: U+3400.., U+9FA6.., 〇, 々). Han characters outside it (U+20000..) form
//     runs of their own, CLASS_WIDE_HAN, since no word holds them.
//   - A number run starts at a digit of any script or another numeral (①, Ⅻ, ½) and goes on with
//     them, letters, combining marks, and a full stop between two digits ("3.14", "2009abc").
//   - A letter run (CLASS_LATIN: its tokens are of kind Latin, whatever their script) starts at a
//     letter that is not Han and goes on with letters, combining marks, digits and numerals.
//   - In both, a letter of another script than the run's earlier letters ends the run (ひらがな
//     then カタカナ; characters common to scripts, such as ー, go with any).
//   - Every other character separates runs; a run is at most kMaxRunLength code units and never
//     ends inside a surrogate pair.
//
// Ownership: none; pure functions. Thread safety: may be called from any thread.
#pragma once

#include <unicode/utf16.h>

#include <cstdint>
#include <string_view>

#include "segmenter/classes.h"
#include "segmenter/splitter.h"
#include "text/token_chars.h"

namespace tavrin {

// A run of Han characters outside the Basic Multilingual Plane, two code units each.
inline constexpr uint8_t CLASS_WIDE_HAN = 6;

// The first run that starts at or after `from`; a span with start == end == text.size() when there
// is none. A longer stretch of one kind goes on as a further run.
RunSpan nextTokenRunByProperties(std::u16string_view text, std::size_t from);

// The same run. Inline for what most text is made of, ASCII and the common Han block (the classic
// splitter's classes, segmenter/classes.h), and the separators between them, so that a run of
// those costs no call and no lookup in the character map but at the character after it; a run
// that starts or may go on with any other character is left to nextTokenRunByProperties.
[[gnu::always_inline]] inline RunSpan nextTokenRun(std::u16string_view text, std::size_t from) {
  const std::size_t n = text.size();
  std::size_t i = from;
  for (; i < n; ++i) {
    const char16_t u = text[i];
    if (isHanUnit(u) || isDigitUnit(u) || isLowerLatinUnit(u)) break;
    if (u >= 0x80 && (tokenCharKind(tokenCharMap()[u]) != TokenChar::Other || U16_IS_LEAD(u))) {
      return nextTokenRunByProperties(text, i);
    }
  }
  if (i >= n) return RunSpan{n, n, CLASS_OTHER};
  const std::size_t limit = n - i > kMaxRunLength ? i + kMaxRunLength : n;
  std::size_t j = i + 1;
  if (isHanUnit(text[i])) {
    while (j < limit && isHanUnit(text[j])) ++j;
    // An ASCII character or a separator ends a Han run; a Han character of another block goes on
    // with it (〇, U+3400).
    if (j < limit && text[j] >= 0x80 && tokenCharKind(tokenCharMap()[text[j]]) == TokenChar::Han) {
      return nextTokenRunByProperties(text, i);
    }
    return RunSpan{i, j, CLASS_HAN};
  }
  // Digits and lower-case letters go on either run; a full stop (3.14) or a character outside ASCII
  // may too.
  while (j < limit && (isDigitUnit(text[j]) || isLowerLatinUnit(text[j]))) ++j;
  if (j < limit && (text[j] == u'.' || text[j] >= 0x80)) return nextTokenRunByProperties(text, i);
  return RunSpan{i, j, isDigitUnit(text[i]) ? CLASS_NUMBER : CLASS_LATIN};
}

}  // namespace tavrin
