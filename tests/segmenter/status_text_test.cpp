/*
 * Checks the status text of a command, the time figure inside it, and the normalising of input
 * text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "segmenter/segment_command.h"
#include "test_text.h"
#include "text/normalise.h"

namespace tavrin {
namespace {

TEST(TimeFigure, IsATenthOfTheElapsedMillisecondsPlusOne) {
  struct Case {
    int64_t elapsedMs;
    std::u16string_view figure;
  };
  // The figure is elapsedMs / 10 + 1, with a zero decimal dropped: 16 gives 2.6 and 10 gives 2.
  // The largest int64_t would overflow if 10 were added before dividing, and has more digits than
  // a double can hold.
  const Case cases[] = {
      {0, u"1"},
      {1, u"1.1"},
      {9, u"1.9"},
      {10, u"2"},
      {16, u"2.6"},
      {90, u"10"},
      {99, u"10.9"},
      {1234, u"124.4"},
      {60000, u"6001"},
      {-5, u"0.5"},
      {-10, u"0"},
      {-16, u"-0.6"},
      {std::numeric_limits<int64_t>::max(), u"922337203685477581.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    EXPECT_EQ(formatTimeFigure(c.elapsedMs), c.figure);
  }
}

TEST(StatusText, NamesTheItemCountAndTheTimeFigure) {
  EXPECT_EQ(formatStatusText(12, 16), u"获得词语+句子12个，耗时:2.6毫秒");
  EXPECT_EQ(formatStatusText(0, 0), u"获得词语+句子0个，耗时:1毫秒");
  EXPECT_EQ(formatStatusText(9000, 1234), u"获得词语+句子9000个，耗时:124.4毫秒");
}

TEST(NormaliseText, SimplifiesThenLowerCases) {
  EXPECT_EQ(normaliseText(u"今天天氣很好ABC123"), u"今天天气很好abc123");
  // A Hangul syllable comes out as a question mark, while line ends pass through.
  EXPECT_EQ(normaliseText(u"한A\r\n"), u"?a\r\n");
  // The explicit length keeps the NUL and the letter after it in the string.
  EXPECT_EQ(normaliseText(std::u16string(u"國\0B", 3)), std::u16string(u"国\0b", 3));
  EXPECT_EQ(normaliseText(u""), u"");
}

}  // namespace
}  // namespace tavrin
