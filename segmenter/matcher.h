// The word matcher: finds the dictionary words inside one queued Han run by forward maximum
// matching over windows of 12 characters (13 at one position), records them with the unmatched
// stretches of two or more characters between and after them, then records the shorter words inside
// every long word found.
//
// Ownership: reads the dictionary, writes the caller's state; keeps nothing between calls.
// Thread safety: the dictionary may be shared; one state per thread.
#pragma once

#include <cstdint>
#include <string_view>

#include "dictionary/table.h"
#include "segmenter/state.h"
#include "segmenter/word_masks.h"

namespace tavrin {

// Records the words of the run hds1 through state.recordResult(). hds1 may be a view into the
// state's own run queue. Always returns 0.
uint8_t wxp(SegmentState& state, const DictionaryTable& dictionary, std::u16string_view hds1);

// The same with the dictionary's words of the run already asked (segmenter/word_masks.h).
void matchRun(SegmentState& state, const RunWords& words, std::u16string_view run);

}  // namespace tavrin
