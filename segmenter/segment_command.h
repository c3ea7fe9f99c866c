// The segment command without a window: input text in; the output text (words, each after "-", then
// runs, each after CR LF), the status text and the item count out. The window and the command line
// both call it; it reads and writes no control.
//
// Ownership: reads the dictionary, writes the caller's state.
// Thread safety: the dictionary may be shared; one state per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dictionary/table.h"
#include "segmenter/state.h"

namespace tavrin {

struct SegmentCommandResult {
  std::u16string outputText;
  std::u16string statusText;
  std::size_t itemCount = 0;
};

SegmentCommandResult segmentCommand(const DictionaryTable& dictionary, SegmentState& state,
                                    std::u16string_view input);

// The time figure of the status text: elapsed / 10 + 1, whole numbers without a decimal point,
// otherwise one decimal digit (0 -> "1", 9 -> "1.9", 16 -> "2.6", 1234 -> "124.4").
std::u16string formatTimeFigure(int64_t elapsedMs);

// "获得词语+句子" + count + "个，耗时:" + time figure + "毫秒".
std::u16string formatStatusText(std::size_t itemCount, int64_t elapsedMs);

}  // namespace tavrin
