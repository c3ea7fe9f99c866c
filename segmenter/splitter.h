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

inline constexpr std::size_t kMaxRunLength = 38;

// Resets the state, then records the runs of hds1 in text order. Always returns 0.
uint8_t bsa(SegmentState& state, std::u16string_view hds1);

}  // namespace tavrin
