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

#include <cstdint>
#include <string_view>

#include "segmenter/splitter.h"

namespace tavrin {

// A run of Han characters outside the Basic Multilingual Plane, two code units each.
inline constexpr uint8_t CLASS_WIDE_HAN = 6;

// The first run that starts at or after `from`; a span with start == end == text.size() when there
// is none. A longer stretch of one kind goes on as a further run.
RunSpan nextTokenRun(std::u16string_view text, std::size_t from);

}  // namespace tavrin
