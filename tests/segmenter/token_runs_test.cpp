#include "segmenter/token_runs.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "segmenter/classes.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::u8;

// Every run of a (folded) text, as "text/class".
std::vector<std::string> runsOf(std::u16string_view text) {
  std::vector<std::string> out;
  for (RunSpan r = nextTokenRun(text, 0); r.start < text.size(); r = nextTokenRun(text, r.end)) {
    const char* cls = r.cls == CLASS_HAN        ? "han"
                      : r.cls == CLASS_WIDE_HAN ? "wide"
                      : r.cls == CLASS_NUMBER   ? "number"
                                                : "letters";
    out.push_back(u8(text.substr(r.start, r.end - r.start)) + "/" + cls);
  }
  return out;
}

// The classic splitter's runs of the same text, in the same form.
std::vector<std::string> classicRunsOf(std::u16string_view text) {
  std::vector<std::string> out;
  for (RunSpan r = nextRun(text, 0); r.start < text.size(); r = nextRun(text, r.end)) {
    const char* cls = r.cls == CLASS_HAN ? "han" : r.cls == CLASS_NUMBER ? "number" : "letters";
    out.push_back(u8(text.substr(r.start, r.end - r.start)) + "/" + cls);
  }
  return out;
}

TEST(TokenRuns, KeepLettersAndDigitsOfEveryScript) {
  const struct {
    std::u16string_view text;
    std::vector<std::string> runs;
  } cases[] = {
      {u"2009年mp3播放器3.14abc",
       {"2009/number", "年/han", "mp3/letters", "播放器/han", "3.14abc/number"}},
      {u"café naïve", {"café/letters", "naïve/letters"}},
      // A combining mark goes on the letter before it.
      {u"cafe\u0301!", {"cafe\u0301/letters"}},
      {u"москва и ελλάδα", {"москва/letters", "и/letters", "ελλάδα/letters"}},
      // A change of script ends a run; ー belongs to both kana.
      {u"ひらがなカタカナ한국어 らーめん",
       {"ひらがな/letters", "カタカナ/letters", "한국어/letters", "らーめん/letters"}},
      {u"abcабв", {"abc/letters", "абв/letters"}},
      // Han of every block; outside the BMP, runs of their own.
      {u"\u3400\u9FEF中〇々", {"\u3400\u9FEF中〇々/han"}},
      {u"\U00020BB7野家", {"\U00020BB7/wide", "野家/han"}},
      {u"\U00020BB7\U0002A6A5", {"\U00020BB7\U0002A6A5/wide"}},
      // Other numbers: circled, Roman, Arabic-Indic digits with a full stop between them.
      {u"①② ⅻ ٣.١٤", {"①②/number", "ⅻ/number", "٣.١٤/number"}},
      {u"3.x 3. .5", {"3/number", "x/letters", "3/number", "5/number"}},
      // Symbols and punctuation of any script separate runs.
      {u"中国，人民—○™", {"中国/han", "人民/han"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    EXPECT_EQ(runsOf(c.text), c.runs);
  }
}

TEST(TokenRuns, AreTheClassicRunsOnAsciiAndCommonHan) {
  const std::u16string_view texts[] = {
      u"2009年北京mp3播放器，3.14 abc2009 2009abc 1.2.3 a.b ..5.. x",
      u"中国人民银行发布公告12345678901234567890123456789012345678901234567890",
      u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
  };
  for (std::u16string_view text : texts) {
    SCOPED_TRACE(u8(text));
    EXPECT_EQ(runsOf(text), classicRunsOf(text));
  }
}

TEST(TokenRuns, NeverEndInsideAPair) {
  // 37 Han characters, then one outside the BMP: the first run ends before the pair, so no run is
  // longer than 38 units and each starts on a character.
  const std::u16string text =
      test::repeat(u"\U00020BB7", 20) + u"a" + test::repeat(u"\U0001D41A", 20);
  for (RunSpan r = nextTokenRun(text, 0); r.start < text.size(); r = nextTokenRun(text, r.end)) {
    EXPECT_LE(r.end - r.start, kMaxRunLength);
    EXPECT_FALSE(r.start > 0 && (text[r.start] & 0xFC00) == 0xDC00) << r.start;
    EXPECT_FALSE(r.end < text.size() && (text[r.end] & 0xFC00) == 0xDC00) << r.end;
  }
  EXPECT_EQ(runsOf(text).size(), 4u);  // 19 + 1 wide, then a and the 𝐚 letters in two
}

// The inline scan leaves every run that is not plain ASCII or common Han to the scan by
// properties: the two give the same run from every position of texts that mix them at random
// (fixed seed), including runs cut at the longest length and runs that go on past a full stop, a
// Han character of another block or a letter of another script.
TEST(TokenRuns, InlineScanAgreesWithTheScanByProperties) {
  const std::u16string_view units[] = {u"中", u"国", u"〇",         u"\u3400", u"a",  u"z",
                                       u"7",  u".",  u" ",          u",",      u"。", u"é",
                                       u"ж",  u"٣",  u"\U00020BB7", u"ー"};
  std::mt19937 rng(41);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    const std::size_t length = rng() % 90;
    // Long stretches of one kind reach the longest run.
    const bool uniform = round % 4 == 0;
    const std::size_t only = rng() % 6;
    while (text.size() < length) text += units[uniform ? only : rng() % std::size(units)];
    for (std::size_t from = 0; from <= text.size(); ++from) {
      const RunSpan fast = nextTokenRun(text, from);
      const RunSpan full = nextTokenRunByProperties(text, from);
      ASSERT_EQ(fast.start, full.start) << u8(text) << " from " << from;
      ASSERT_EQ(fast.end, full.end) << u8(text) << " from " << from;
      ASSERT_EQ(fast.cls, full.cls) << u8(text) << " from " << from;
    }
  }
}

}  // namespace
}  // namespace tavrin
