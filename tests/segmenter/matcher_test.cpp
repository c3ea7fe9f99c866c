#include "segmenter/matcher.h"

#include <gtest/gtest.h>

#include "segmenter_fixtures.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::dictionaryOf;
using test::results;
using test::Strings;
using test::u8;

struct MatchCase {
  std::u16string run;
  std::vector<std::u16string> words;  // the dictionary
  Strings recorded;                   // by wxp, in order
  bool runRecordedFirst = true;       // as the segment command does
};

void expectMatch(const MatchCase& c) {
  SCOPED_TRACE(u8(c.run));
  DictionaryTable dictionary;
  for (const auto& w : c.words) dictionary.hm(w, wordTag);
  dictionary.buildFastLookup();
  SegmentState state;
  state.reset();
  if (c.runRecordedFirst) state.recordResult(c.run);
  state.switchPhase();
  wxp(state, dictionary, c.run);
  EXPECT_EQ(results(state), c.recorded);
}

TEST(WordMatcher, RecordsWordsAndStretchesOfTwoOrMore) {
  const MatchCase cases[] = {
      {u"今天天气很好", {u"今天", u"天气", u"很好"}, {u"今天", u"天气", u"很好"}},
      {u"甲乙丙丁中国", {u"中国"}, {u"甲乙丙丁", u"中国"}},
      {u"中国甲乙", {u"中国"}, {u"中国", u"甲乙"}},
      {u"中国甲", {u"中国"}, {u"中国"}},
      {u"甲中国乙丙", {u"中国"}, {u"中国", u"乙丙"}},
      {u"中国甲乙北京", {u"中国", u"北京"}, {u"中国", u"甲乙", u"北京"}},
      {u"中国甲北京乙", {u"中国", u"北京"}, {u"中国", u"北京"}},
      {u"中国北京", {u"中国", u"北京"}, {u"中国", u"北京"}},
      // Longest candidate first; the scan resumes after the word, so 生命 is never tried.
      {u"研究生命起源", {u"研究", u"研究生", u"生命", u"起源"}, {u"研究生", u"起源", u"研究"}},
      {u"甲乙丙丁戊", {}, {}},
      {u"甲乙丙丁戊", {}, {u"甲乙丙丁戊"}, false},
      {u"甲乙", {}, {u"甲乙"}, false},
      {u"甲乙", {u"甲乙"}, {u"甲乙"}, false},
      {u"甲", {u"甲"}, {}, false},
      {u"", {}, {}, false},
      // A stretch equal to a word found earlier in the run is not recorded twice.
      {u"中国甲乙中国甲乙", {u"中国"}, {u"中国", u"甲乙"}},
  };
  for (const auto& c : cases) expectMatch(c);
}

TEST(WordMatcher, SearchesInsideLongWords) {
  const std::vector<std::u16string> words = {u"中华人民共和国", u"中华", u"人民", u"共和国",
                                             u"共和"};
  const MatchCase cases[] = {
      // 共和国 is appended to the work list by the second scan and searched too.
      {u"中华人民共和国万岁",
       words,
       {u"中华人民共和国", u"万岁", u"中华", u"人民", u"共和国", u"共和"}},
      // The whole run is found but was recorded as a run; its parts are still found.
      {u"中华人民共和国", words, {u"中华", u"人民", u"共和国", u"共和"}},
      // A long word is never matched against itself, only shorter candidates inside it.
      {u"甲乙丙丁", {u"甲乙丙丁", u"乙丙丁"}, {u"乙丙丁"}},
      {u"甲乙丙丁", {u"甲乙丙丁", u"甲乙丙", u"乙丙"}, {u"甲乙丙", u"乙丙"}},
      // Inside a long word the search also resumes after each word found.
      {u"甲乙丙丁戊", {u"甲乙丙丁戊", u"乙丙", u"丙丁", u"丁戊"}, {u"乙丙", u"丁戊"}},
  };
  for (const auto& c : cases) expectMatch(c);
}

TEST(WordMatcher, WindowsHoldTwelveCharactersAndThirteenAtOnePosition) {
  // Twenty distinct characters; w(p, q) is the stretch from position p to q, 1-based.
  const std::u16string twenty = u"一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";
  auto w = [&](std::size_t p, std::size_t q) { return twenty.substr(p - 1, q - p + 1); };
  const std::u16string fourteen = twenty.substr(0, 14);
  const std::u16string fifteen = twenty.substr(0, 15);
  const MatchCase cases[] = {
      // Position 1 of 20: 12 characters, the 13th is not tried.
      {twenty, {w(1, 13), w(1, 12)}, {w(1, 12), w(13, 20)}, false},
      // Position 7 of 20 holds 7..18, so 7..19 is not tried; position 8 holds 8..20 (13).
      {twenty, {w(7, 19), w(8, 20)}, {w(1, 7), w(8, 20)}, false},
      // Position 9 holds the rest, 9..20.
      {twenty, {w(9, 20)}, {w(1, 8), w(9, 20)}, false},
      // A run of 13 is the first candidate whole.
      {twenty.substr(0, 13), {w(1, 13)}, {w(1, 13)}, false},
      // A run of 14: 13 characters at position 2, the whole run is never tried.
      {fourteen, {fourteen}, {fourteen}, false},
      {fourteen, {fourteen, w(2, 14)}, {w(2, 14)}, false},
      {fourteen, {w(1, 13)}, {fourteen}, false},
      // A run of 15: position 3 is the one with 13 characters.
      {fifteen, {w(1, 14), w(3, 15)}, {w(1, 2), w(3, 15)}, false},
      {fifteen, {w(2, 14)}, {fifteen}, false},
  };
  for (const auto& c : cases) expectMatch(c);
}

TEST(WordMatcher, GrowsTheLongWordListBeyondAHundred) {
  // Runs longer than the splitter queues: 150 three-character words, each with a word inside.
  std::u16string run;
  std::vector<std::u16string> words;
  Strings firstScan, secondScan;
  for (char16_t k = 0; k < 150; ++k) {
    const std::u16string word = {static_cast<char16_t>(u'一' + 2 * k),
                                 static_cast<char16_t>(u'一' + 2 * k + 1), u'国'};
    run += word;
    words.push_back(word);
    firstScan.push_back(word);
  }
  words.push_back(u"国");
  for (char16_t k = 0; k < 150; ++k) {
    const std::u16string inner = {static_cast<char16_t>(u'一' + 2 * k),
                                  static_cast<char16_t>(u'一' + 2 * k + 1)};
    words.push_back(inner);
    secondScan.push_back(inner);
  }
  Strings expected = firstScan;
  expected.insert(expected.end(), secondScan.begin(), secondScan.end());
  expectMatch({run, words, expected});
}

}  // namespace
}  // namespace tavrin
