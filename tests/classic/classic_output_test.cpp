// The classic segment command that the window and `tavrin segment --classic` share: its output
// text and item count from segment()'s items, and its status line's form.
#include "classic/classic_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <regex>
#include <string>
#include <string_view>

#include "library/library_fixtures.h"

namespace tavrin::classic {
namespace {

using test::fixtureDictionary;

TEST(TimeFigure, IsATenthOfTheElapsedMillisecondsPlusOne) {
  struct Case {
    int64_t elapsedMs;
    std::string_view figure;
  };
  const Case cases[] = {
      {0, "1"},
      {1, "1.1"},
      {9, "1.9"},
      {10, "2"},
      {16, "2.6"},
      {90, "10"},
      {99, "10.9"},
      {1234, "124.4"},
      {60000, "6001"},
      {-5, "0.5"},
      {-10, "0"},
      {-16, "-0.6"},
      {std::numeric_limits<int64_t>::max(), "922337203685477581.7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elapsedMs);
    EXPECT_EQ(formatTimeFigure(c.elapsedMs), c.figure);
  }
}

TEST(StatusText, NamesTheItemCountAndTheTimeFigure) {
  EXPECT_EQ(formatStatusText(12, 16), "获得词语+句子12个，耗时:2.6毫秒");
  EXPECT_EQ(formatStatusText(0, 0), "获得词语+句子0个，耗时:1毫秒");
  EXPECT_EQ(formatStatusText(9000, 1234), "获得词语+句子9000个，耗时:124.4毫秒");
}

TEST(SegmentCommand, ShowsWordsThenRuns) {
  struct Case {
    std::u16string_view input;
    std::string_view output;
    std::size_t items;
  };
  const Case cases[] = {
      {u"今天天氣很好abc123", "-今天-天气-很好\r\n今天天气很好\r\nabc123", 5},
      // No Han run longer than two characters: no word-phase entries, so the output opens with an
      // empty line.
      {u"ab 12 中国", "\r\nab\r\n12\r\n中国", 3},
      // Traditional characters and upper-case letters come out simplified and lower-cased.
      {u"中華 ABC", "\r\n中华\r\nabc", 2},
      // A word equal to a run recorded earlier in the command is not shown again; the count holds
      // runs and words together.
      {u"很好 今天天气很好", "-今天-天气\r\n很好\r\n今天天气很好", 4},
      // Line breaks of either kind separate runs alike.
      {u"今天\r\n天气\n很好", "\r\n今天\r\n天气\r\n很好", 3},
      // No runs at all.
      {u"  ，。!? \r\n", "", 0},
      {u"", "", 0},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const auto& c : cases) {
    const ClassicOutput fromUtf16 = segmentCommand(segmenter, c.input);
    SCOPED_TRACE(fromUtf16.outputText);
    EXPECT_EQ(fromUtf16.outputText, c.output);
    EXPECT_EQ(fromUtf16.itemCount, c.items);
    // The same document as UTF-8 bytes and as GBK bytes gives the same text.
    std::string utf8;
    for (char16_t unit : c.input) {
      // Every input here is in the Basic Multilingual Plane.
      if (unit < 0x80) {
        utf8 += static_cast<char>(unit);
      } else if (unit < 0x800) {
        utf8 += static_cast<char>(0xC0 | unit >> 6);
        utf8 += static_cast<char>(0x80 | (unit & 0x3F));
      } else {
        utf8 += static_cast<char>(0xE0 | unit >> 12);
        utf8 += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
        utf8 += static_cast<char>(0x80 | (unit & 0x3F));
      }
    }
    EXPECT_EQ(segmentCommand(segmenter, utf8).outputText, c.output);
  }
  // GBK bytes: 今天天氣 (the traditional 氣 is in GBK too), then abc.
  EXPECT_EQ(
      segmentCommand(segmenter, "\xbd\xf1\xcc\xec\xcc\xec\x9a\xe2 ABC", Encoding::Gbk).outputText,
      "-今天-天气\r\n今天天气\r\nabc");
}

TEST(SegmentCommand, StatusLineCountsItemsAndShowsATimeFigure) {
  const std::regex form("获得词语\\+句子([0-9]+)个，耗时:([1-9][0-9]*(\\.[1-9])?)毫秒");
  Segmenter segmenter(fixtureDictionary());
  for (std::u16string_view input :
       {std::u16string_view(u"今天天氣很好abc123"), std::u16string_view(u"")}) {
    const ClassicOutput r = segmentCommand(segmenter, input);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.statusText, m, form)) << r.statusText;
    EXPECT_EQ(m[1].str(), std::to_string(r.itemCount));
  }
}

TEST(SegmentCommand, SameInputGivesTheSameResultEveryTime) {
  const std::u16string_view input = u"今天天氣很好abc123 很好";
  Segmenter segmenter(fixtureDictionary());
  const ClassicOutput first = segmentCommand(segmenter, input);
  // Another command in between must leave nothing behind.
  segmentCommand(segmenter, u"天气今天很好很好 xyz");
  const ClassicOutput again = segmentCommand(segmenter, input);
  EXPECT_EQ(again.outputText, first.outputText);
  EXPECT_EQ(again.itemCount, first.itemCount);

  Segmenter fresh(fixtureDictionary());
  const ClassicOutput onFresh = segmentCommand(fresh, input);
  EXPECT_EQ(onFresh.outputText, first.outputText);
  EXPECT_EQ(onFresh.itemCount, first.itemCount);
}

}  // namespace
}  // namespace tavrin::classic
