// Both phases of a segment command over a text that is already normalised (simplified and
// lower-cased): bsa, the phase switch, then wxp's work for every queued run in queue order (the
// dictionary words of neighbouring runs asked together, see segmenter/word_masks.h).
// Afterwards state.run(1..runCount()) are the runs and state.resultList(1..resultCount()) the words
// and stretches of the word phase.
//
// Ownership: reads the dictionary, writes the caller's state.
// Thread safety: the dictionary may be shared; one state per thread.
#pragma once

#include <string_view>

#include "dictionary/table.h"
#include "segmenter/state.h"

namespace tavrin {

void segmentNormalised(SegmentState& state, const DictionaryTable& dictionary,
                       std::u16string_view text);

}  // namespace tavrin
