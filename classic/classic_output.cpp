/*
 * Runs a segmenter over one input and turns the items into display text, a status line and a
 * count. Both segmentCommand() overloads wrap their segment() call in a lambda and pass it to
 * timedOutput(), which times it and then calls the formatters. The formatters keep no state and
 * can be called on their own.
 */
#include "classic/classic_output.h"

#include <chrono>

namespace tavrin::classic {

namespace {

// A monotonic millisecond count; only differences of two readings mean anything.
int64_t tickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void appendDecimal(std::string& out, uint64_t value) {
  // Twenty digits are enough for the largest uint64_t, 18446744073709551615.
  char digits[20];
  int n = 0;
  // Digits come out lowest first and are pushed in reverse; testing after the body makes 0 give
  // "0".
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// The texts of segment()'s items, the time figure from the milliseconds of `segmentInput`.
template <class Segment>
ClassicOutput timedOutput(Segment segmentInput) {
  Items items;
  const int64_t t1 = tickCount();
  segmentInput(items);
  // Read before any formatting, so that the figure leaves out the building of the text.
  const int64_t t2 = tickCount();
  ClassicOutput result;
  appendOutputText(result.outputText, items);
  result.itemCount = items.size();
  result.statusText = formatStatusText(result.itemCount, t2 - t1);
  return result;
}

}  // namespace

void appendOutputText(std::string& out, const Items& items) {
  // One byte per word for "-" and two per run for CR LF, on top of what `out` already holds, since
  // the text is appended.
  std::size_t length = out.size() + items.words.size() + 2 * items.runs.size();
  for (std::string_view word : items.words) length += word.size();
  for (std::string_view run : items.runs) length += run.size();
  out.reserve(length);
  for (std::string_view word : items.words) out.append(1, '-').append(word);
  for (std::string_view run : items.runs) out.append("\r\n").append(run);
}

std::string formatTimeFigure(int64_t elapsedMs) {
  // elapsed / 10 + 1 counted in tenths, elapsed + 10, so that no binary fraction can round a
  // figure such as 2.6 to 2.5999.
  const bool negative = elapsedMs < -10;
  // Adding 10 before negating keeps even the lowest int64_t in range: -15 gives 5 tenths, "-0.5".
  // In the other branch the unsigned sum wraps to the right value for -10 to -1: -3 gives 7,
  // "0.7".
  const uint64_t tenths =
      negative ? static_cast<uint64_t>(-(elapsedMs + 10)) : static_cast<uint64_t>(elapsedMs) + 10u;
  std::string out;
  if (negative) out.push_back('-');
  appendDecimal(out, tenths / 10);
  if (tenths % 10 != 0) {
    out.push_back('.');
    out.push_back(static_cast<char>('0' + tenths % 10));
  }
  return out;
}

std::string formatStatusText(std::size_t itemCount, int64_t elapsedMs) {
  std::string out = "获得词语+句子";
  appendDecimal(out, itemCount);
  out += "个，耗时:";
  out += formatTimeFigure(elapsedMs);
  out += "毫秒";
  return out;
}

// The lambda may capture by reference because timedOutput() calls it before returning.
ClassicOutput segmentCommand(Segmenter& segmenter, std::string_view input, Encoding encoding) {
  return timedOutput([&](Items& items) { segmenter.segment(input, items, encoding); });
}

ClassicOutput segmentCommand(Segmenter& segmenter, std::u16string_view input) {
  return timedOutput([&](Items& items) { segmenter.segment(input, items); });
}

}  // namespace tavrin::classic
