// The classic segment command, as the window and `tavrin segment --classic` show it: one document
// in; the output text (each word after "-", then each run after CR LF), the status line
// ("获得词语+句子" N "个，耗时:" T "毫秒") and the item count out. Built on the public API only:
// the items are Segmenter::segment()'s, the time is this command's own steady clock.
//
// Ownership: the results belong to the caller. Thread safety: one segmenter per thread, as always.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tavrin/tavrin.h"

namespace tavrin::classic {

struct ClassicOutput {
  std::string outputText;  // UTF-8, CR LF before each run
  std::string statusText;  // UTF-8
  std::size_t itemCount = 0;
};

// Segments `input` with segment() and formats what it gives; the time figure counts segment()'s
// milliseconds.
ClassicOutput segmentCommand(Segmenter& segmenter, std::string_view input,
                             Encoding encoding = Encoding::Utf8);
ClassicOutput segmentCommand(Segmenter& segmenter, std::u16string_view input);

// Appends "-" + each word, then CR LF + each run.
void appendOutputText(std::string& out, const Items& items);

// The time figure of the status line: elapsed / 10 + 1, whole numbers without a decimal point,
// otherwise one decimal digit (0 -> "1", 9 -> "1.9", 16 -> "2.6", 1234 -> "124.4").
std::string formatTimeFigure(int64_t elapsedMs);

// "获得词语+句子" + count + "个，耗时:" + time figure + "毫秒".
std::string formatStatusText(std::size_t itemCount, int64_t elapsedMs);

}  // namespace tavrin::classic
