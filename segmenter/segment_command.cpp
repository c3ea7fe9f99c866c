#include "segmenter/segment_command.h"

#include <chrono>
#include <string>

#include "segmenter/segment.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

// A monotonic millisecond count; only differences of two readings mean anything.
int64_t tickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void appendDecimal(std::u16string& out, uint64_t value) {
  char16_t digits[20];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

}  // namespace

std::u16string formatTimeFigure(int64_t elapsedMs) {
  // elapsed / 10 + 1 counted in tenths, elapsed + 10, so that no binary fraction can round a
  // figure such as 2.6 to 2.5999.
  const bool negative = elapsedMs < -10;
  const uint64_t tenths =
      negative ? static_cast<uint64_t>(-(elapsedMs + 10)) : static_cast<uint64_t>(elapsedMs) + 10u;
  std::u16string out;
  if (negative) out.push_back(u'-');
  appendDecimal(out, tenths / 10);
  if (tenths % 10 != 0) {
    out.push_back(u'.');
    out.push_back(static_cast<char16_t>(u'0' + tenths % 10));
  }
  return out;
}

std::u16string formatStatusText(std::size_t itemCount, int64_t elapsedMs) {
  std::u16string out = u"获得词语+句子";
  appendDecimal(out, itemCount);
  out += u"个，耗时:";
  out += formatTimeFigure(elapsedMs);
  out += u"毫秒";
  return out;
}

SegmentCommandResult segmentCommand(const DictionaryTable& dictionary, SegmentState& state,
                                    std::u16string_view input) {
  const std::u16string text = normaliseText(input);

  // The time figure covers both phases and building the runs text; normalising and the words text
  // lie outside it.
  const int64_t t1 = tickCount();
  segmentNormalised(state, dictionary, text);
  const std::size_t runCount = state.runCount();
  std::size_t runsLength = 2 * runCount;
  for (std::size_t i = 1; i <= runCount; ++i) runsLength += state.run(i).size();
  std::u16string runsText;
  runsText.reserve(runsLength);
  for (std::size_t i = 1; i <= runCount; ++i) {
    runsText += u"\r\n";
    runsText += state.run(i);
  }
  const int64_t t2 = tickCount();

  // Words, each after "-", then the runs text.
  const std::size_t wordCount = state.resultCount();
  std::size_t length = wordCount + runsText.size();
  for (std::size_t i = 1; i <= wordCount; ++i) length += state.resultList(i).size();

  SegmentCommandResult result;
  result.outputText.reserve(length);
  for (std::size_t i = 1; i <= wordCount; ++i) {
    result.outputText += u'-';
    result.outputText += state.resultList(i);
  }
  result.outputText += runsText;
  result.itemCount = wordCount + runCount;
  result.statusText = formatStatusText(result.itemCount, t2 - t1);
  return result;
}

}  // namespace tavrin
