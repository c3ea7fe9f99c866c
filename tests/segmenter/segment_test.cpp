/*
 * Runs segmentNormalised on short texts and checks the two lists it leaves in the state: the runs
 * of the text, then the words found in them. All cases share one state, so marks left by an
 * earlier text would make a later word go missing: 今天 is expected in both the first and the fifth
 * case.
 */
#include "segmenter/segment.h"

#include <gtest/gtest.h>

#include "segmenter_fixtures.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::dictionaryOf;
using test::results;
using test::runs;
using test::Strings;
using test::u8;

struct SegmentCase {
  std::u16string_view text;
  Strings runs;
  Strings words;  // the word phase, in order
};

TEST(SegmentNormalised, RecordsRunsThenWordsOfEveryQueuedRunInOrder) {
  DictionaryTable dictionary = dictionaryOf(
      {u"今天", u"天气", u"很好", u"研究", u"研究生", u"生命", u"起源", u"中华人民共和国", u"中华",
       u"人民", u"共和国", u"共和", u"北京", u"大学", u"大学生", u"北京大学"});
  // 生命 is in the dictionary but not expected, because 研究生 has already taken its first character.
  // 万岁 is not in the dictionary, yet it is recorded as what remains after 中华人民共和国.
  const SegmentCase cases[] = {
      {u"今天天气很好abc123", {u"今天天气很好", u"abc123"}, {u"今天", u"天气", u"很好"}},
      {u"研究生命起源，中华人民共和国万岁",
       {u"研究生命起源", u"中华人民共和国万岁"},
       {u"研究生", u"起源", u"研究", u"中华人民共和国", u"万岁", u"中华", u"人民", u"共和国",
        u"共和"}},
      // Words equal to a run, or to a word of an earlier run, are not recorded again.
      {u"北京，北京大学", {u"北京", u"北京大学"}, {u"大学"}},
      {u"北京大学生，北京大学", {u"北京大学生", u"北京大学"}, {u"北京", u"大学"}},
      {u"天气很好，今天天气", {u"天气很好", u"今天天气"}, {u"天气", u"很好", u"今天"}},
      {u"中国 人", {u"中国", u"人"}, {}},
      {u"", {}, {}},
  };
  SegmentState state;
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    segmentNormalised(state, dictionary, c.text);
    EXPECT_EQ(runs(state), c.runs);
    EXPECT_EQ(results(state), c.words);
  }
}

}  // namespace
}  // namespace tavrin
