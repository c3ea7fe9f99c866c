#include "segmenter/segment_command.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <regex>
#include <string>

#include "test_text.h"

namespace tavrin {
namespace {

using test::u8;

DictionaryTable tableWith(std::initializer_list<std::u16string_view> words) {
  DictionaryTable table;
  for (std::u16string_view w : words) table.hm(w, wordTag);
  return table;
}

class SegmentCommand : public testing::Test {
 protected:
  DictionaryTable dictionary = tableWith({u"今天", u"天气", u"很好"});
  SegmentState state;
};

TEST_F(SegmentCommand, ShowsWordsThenRuns) {
  struct Case {
    std::u16string_view input;
    std::u16string_view output;
    std::size_t items;
  };
  const Case cases[] = {
      {u"今天天氣很好abc123", u"-今天-天气-很好\r\n今天天气很好\r\nabc123", 5},
      // No Han run longer than two characters: no word-phase entries, so the output opens with an
      // empty line.
      {u"ab 12 中国", u"\r\nab\r\n12\r\n中国", 3},
      // Traditional characters and upper-case letters come out simplified and lower-cased.
      {u"中華 ABC", u"\r\n中华\r\nabc", 2},
      // A word equal to a run recorded earlier in the command is not shown again; the count holds
      // runs and words together.
      {u"很好 今天天气很好", u"-今天-天气\r\n很好\r\n今天天气很好", 4},
      // No runs at all.
      {u"  ，。!? \r\n", u"", 0},
      {u"", u"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.input));
    const SegmentCommandResult r = segmentCommand(dictionary, state, c.input);
    EXPECT_EQ(u8(r.outputText), u8(c.output));
    EXPECT_EQ(r.itemCount, c.items);
  }
}

TEST_F(SegmentCommand, StatusTextCountsItemsAndShowsATimeFigure) {
  const std::regex form("获得词语\\+句子([0-9]+)个，耗时:([1-9][0-9]*(\\.[1-9])?)毫秒");
  for (std::u16string_view input : {u"今天天氣很好abc123", u""}) {
    SCOPED_TRACE(u8(input));
    const SegmentCommandResult r = segmentCommand(dictionary, state, input);
    const std::string status = u8(r.statusText);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(status, m, form)) << status;
    EXPECT_EQ(m[1].str(), std::to_string(r.itemCount));
  }
}

TEST_F(SegmentCommand, SameInputGivesTheSameResultEveryTime) {
  const std::u16string_view input = u"今天天氣很好abc123 很好";
  const SegmentCommandResult first = segmentCommand(dictionary, state, input);
  // Another command in between must leave nothing behind.
  segmentCommand(dictionary, state, u"天气今天很好很好 xyz");
  const SegmentCommandResult again = segmentCommand(dictionary, state, input);
  EXPECT_EQ(u8(again.outputText), u8(first.outputText));
  EXPECT_EQ(again.itemCount, first.itemCount);

  SegmentState fresh;
  const SegmentCommandResult onFreshState = segmentCommand(dictionary, fresh, input);
  EXPECT_EQ(u8(onFreshState.outputText), u8(first.outputText));
  EXPECT_EQ(onFreshState.itemCount, first.itemCount);
}

}  // namespace
}  // namespace tavrin
