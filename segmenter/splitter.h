// The run splitter: cuts a normalised text into runs of Han characters, of numbers and of Latin
// letters, records every run (at most 38 characters each; a longer stretch goes on as further runs)
// and queues each newly recorded Han run of 3 or more characters for the word matcher.
//
// Ownership: writes only the caller's state. Thread safety: one state per thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "segmenter/state.h"

namespace tavrin {

// The longest run the splitter records; a longer stretch of one kind goes on as a further run.
inline constexpr std::size_t kMaxRunLength = 38;

// One run of one kind of character: text[start, end), of class CLASS_HAN, CLASS_NUMBER or
// CLASS_LATIN.
struct RunSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  uint8_t cls = 0;
};

// The first run that starts at or after `from`; a span with start == end == text.size() when there
// is none. Runs are at most kMaxRunLength long: a longer stretch goes on as a further run that
// starts where the previous one ended.
RunSpan nextRun(std::u16string_view text, std::size_t from);

// Resets the state, then records the runs of hds1 in text order. Always returns 0.
uint8_t bsa(SegmentState& state, std::u16string_view hds1);

}  // namespace tavrin
