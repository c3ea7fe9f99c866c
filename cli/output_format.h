// Writing segmentation items as the command line prints them: UTF-8 text, items separated by one
// space, or one JSON object {"words":[...],"runs":[...]} per document.
//
// Ownership: none; every function appends to the caller's buffer, so a reused buffer does not
// allocate once it has grown. Thread safety: may be called from any thread.
#pragma once

#include <string>
#include <string_view>

#include "segmenter/state.h"

namespace tavrin::cli {

// Appends the text as UTF-8; an unpaired surrogate becomes U+FFFD.
void appendUtf8(std::string& out, std::u16string_view text);

// Appends the text as a JSON string literal: quotes, backslashes and control characters escaped,
// everything else as UTF-8.
void appendJsonString(std::string& out, std::u16string_view text);

// The items of the last segmented document in `state`: the word-phase items, then the runs, each
// after one space from the one before. No line end.
void appendPlainItems(std::string& out, const SegmentState& state);

// {"words":[...],"runs":[...]} for the last segmented document in `state`. No line end.
void appendJsonItems(std::string& out, const SegmentState& state);

}  // namespace tavrin::cli
