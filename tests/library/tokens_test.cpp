// Tokens through the public API: the pieces and colocated words of index mode, the pieces of query
// mode, positions for phrase queries, and offsets into the caller's bytes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "library_fixtures.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

using test::describe;
using test::describeAll;
using test::fixtureDictionary;
using test::phraseMatches;

struct TokenCase {
  std::string text;
  TokenOptions options;
  std::vector<std::string> tokens;
};

constexpr TokenOptions kIndex{TokenMode::Index, false};
constexpr TokenOptions kQuery{TokenMode::Query, false};
constexpr TokenOptions kWholeRuns{TokenMode::Index, true};

TEST(Tokens, FollowTheRulesOfEachMode) {
  const TokenCase cases[] = {
      {"", kIndex, {}},
      // A long word, then every word that starts inside it, colocated: by start, longest first,
      // each at the position of its first character (positions count Han characters).
      {"中国人民银行发布公告",
       kIndex,
       {"中国人民银行/word/0", "+中国/word/0", "+人民银行/word/2", "+人民/word/2", "+银行/word/4",
        "发布公告/word/6", "+发布/word/6", "+公告/word/8"}},
      {"中国人民银行发布公告", kQuery, {"中国人民银行/word/0", "发布公告/word/6"}},
      {"中国人民银行发布公告",
       kWholeRuns,
       {"+中国人民银行发布公告/run/0", "中国人民银行/word/0", "+中国/word/0", "+人民银行/word/2",
        "+人民/word/2", "+银行/word/4", "发布公告/word/6", "+发布/word/6", "+公告/word/8"}},
      // Repeats are kept, each at its own position; traditional input gives simplified tokens.
      {"银行 银行 銀行", kIndex, {"银行/run/0", "银行/run/2", "银行/run/4"}},
      // No word: the stretch, and each of its characters findable alone, at its own position.
      {"甲乙丙", kIndex, {"甲乙丙/stretch/0", "+甲/char/0", "+乙/char/1", "+丙/char/2"}},
      {"甲乙丙", kQuery, {"甲乙丙/stretch/0"}},
      // A single character between words is a piece of its own.
      // 生命 lies across two pieces: it follows the piece where it starts, at its first
      // character's position.
      {"研究生命起源",
       kIndex,
       {"研究生/word/0", "+研究/word/0", "+生命/word/2", "命/char/3", "起源/word/4"}},
      {"甲中国乙丙",
       kIndex,
       {"甲/char/0", "中国/word/1", "乙丙/stretch/3", "+乙/char/3", "+丙/char/4"}},
      // Short Han runs: one character, two characters (a word, or not).
      {"我 中国 乙丙",
       kIndex,
       {"我/char/0", "中国/run/1", "乙丙/run/3", "+乙/char/3", "+丙/char/4"}},
      // Mixed scripts, lower-cased; punctuation and spaces separate runs and take no position; a
      // number or letter run is one position.
      {"MP3播放器，3.14 abc",
       kIndex,
       {"mp3/latin/0", "+mp/latin/0", "+3/number/0", "播放器/word/1", "+播放/word/1",
        "3.14/number/4", "abc/latin/5"}},
      // Text after U+0000 is text like any other.
      {std::string("中国\0人民", 13), kIndex, {"中国/run/0", "人民/run/2"}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describeAll(segmenter.tokenize(c.text, c.options)), c.tokens);
  }
}

TEST(Tokens, CutALongRunIntoPiecesOfThirtyEight) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "甲";
  Segmenter segmenter(fixtureDictionary());
  const Tokens tokens = segmenter.tokenize(text, kQuery);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].charEnd - tokens[0].charStart, 38u);
  EXPECT_EQ(tokens[1].kind, TokenKind::Run);
  EXPECT_EQ(tokens[1].start, 38u * 3);
  EXPECT_EQ(tokens[1].end, 40u * 3);
}

// Runs that mix letters and digits or join them with - . + # & _ give, in index mode, every
// stretch of their parts at the run's position, and the joined form of those tied by - or _, so
// that a part, the whole or the name written without its hyphen finds them; a phrase of the whole
// still finds only the whole.
TEST(Tokens, MixedRunsAreFoundByTheirParts) {
  struct Case {
    std::string document;
    std::vector<std::string> found;     // queries that find it
    std::vector<std::string> notFound;  // queries that must not
  };
  const Case cases[] = {
      {"我买了iPhone15手机",
       {"iPhone", "15", "iPhone15", "iphone15手机", "了iPhone"},
       {"iPhone16"}},
      {"华为Mate60Pro发布", {"Mate60", "Pro", "60Pro", "Mate", "Mate60Pro"}, {"Mate Pro"}},
      {"USB3.0接口和Wi-Fi6路由器",
       {"USB", "3.0", "USB3.0", "Wi-Fi", "WiFi", "Fi", "Wi-Fi6", "WiFi6", "Fi6", "Wi-Fi6路由器"},
       {"USB30"}},
      {"GPT4o模型", {"GPT", "GPT4o", "GPT4"}, {}},
      {"COVID-19疫情", {"COVID", "19", "COVID-19", "COVID19"}, {"COVID20"}},
      {"H5N1病毒", {"H5", "N1", "H5N1", "5N1"}, {}},
      // A number by itself stays whole: its parts would be digits that nearly every text holds.
      {"圆周率3.14", {"3.14", "圆周率3.14"}, {"3", "14", "314"}},
      {"型号NT３０", {"３０", "30", "NT", "NT30", "ＮＴ３０"}, {}},
      // A phrase of the whole finds only the whole, not its parts written apart.
      {"iPhone 15 和 Mate 60 Pro 和 Wi Fi",
       {"iPhone", "15", "Wi"},
       {"iPhone15", "Mate60Pro", "WiFi"}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    for (const std::string& q : c.found)
      EXPECT_TRUE(phraseMatches(segmenter, kIndex, c.document, q)) << q;
    for (const std::string& q : c.notFound)
      EXPECT_FALSE(phraseMatches(segmenter, kIndex, c.document, q)) << q;
  }
  // Wholes with their leading and trailing joiners, for engines that look a token up by its text.
  const struct {
    std::string text;
    std::vector<std::string> tokens;
  } wholes[] = {
      {"学C++", {"学/char/0", "c/latin/1", "+c++/latin/1"}},
      {"C#和.NET", {"c/latin/0", "+c#/latin/0", "和/char/1", "net/latin/2", "+.net/latin/2"}},
      // Stretches that no query gives as one token are left out; - and _ are dropped.
      {"R&D a.1", {"r/latin/0", "d/latin/1", "a/latin/2", "1/number/3"}},
      {"e_mail", {"e/latin/0", "+email/latin/0", "mail/latin/1"}},
      {"abc 2009", {"abc/latin/0", "2009/number/1"}},
  };
  for (const auto& w : wholes) {
    SCOPED_TRACE(w.text);
    EXPECT_EQ(describeAll(segmenter.tokenize(w.text, kIndex)), w.tokens);
  }
}

TEST(Tokens, QueryModeMatchesIndexModeAsAPhrase) {
  struct Search {
    std::string document, query;
    bool found;
  };
  const Search searches[] = {
      {"中国人民银行发布公告", "人民银行", true},
      {"中国人民银行发布公告", "银行发布", true},
      {"中国人民银行发布公告", "人民银行发布", true},
      {"中国人民银行发布公告", "中國", true},
      {"我和你", "我", true},
      {"中国人民银行发布公告", "发布银行", false},
      {"中国人民银行发布公告", "天气", false},
      // Words inside one piece, and a second word that starts inside a longer piece.
      {"中国人民银行发布公告", "人民 银行", true},
      {"中国人民银行发布公告", "中国 发布", false},
      {"中国人民银行发布公告", "中国 银行", false},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const Search& s : searches) {
    SCOPED_TRACE(s.document + " / " + s.query);
    EXPECT_EQ(phraseMatches(segmenter, kIndex, s.document, s.query), s.found);
  }
}

struct OffsetCase {
  std::string name;
  std::string input;  // bytes as the caller passes them
  Encoding encoding;
  // text, byte start, byte end, code point start, code point end
  std::vector<std::tuple<std::string, std::size_t, std::size_t, std::size_t, std::size_t>> tokens;
};

TEST(Tokens, OffsetsPointAtTheCallersBytes) {
  const OffsetCase cases[] = {
      {"utf-8", "ab 中国", Encoding::Utf8, {{"ab", 0, 2, 0, 2}, {"中国", 3, 9, 3, 5}}},
      {"traditional", "中國人民", Encoding::Utf8, {{"中国", 0, 6, 0, 2}, {"人民", 6, 12, 2, 4}}},
      {"gbk", "\xd6\xd0\xb9\xfa x", Encoding::Gbk, {{"中国", 0, 4, 0, 2}, {"x", 5, 6, 3, 4}}},
      // An invalid byte counts as one character and separates runs.
      {"invalid", "ab\xff中国", Encoding::Utf8, {{"ab", 0, 2, 0, 2}, {"中国", 3, 9, 3, 5}}},
      // A character outside the BMP is one code point but two UTF-16 units.
      {"supplementary", "\xf0\x9f\x98\x80中国", Encoding::Utf8, {{"中国", 4, 10, 1, 3}}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Tokens tokens = segmenter.tokenize(c.input, kIndex, c.encoding);
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const auto& [text, start, end, charStart, charEnd] = c.tokens[i];
      EXPECT_EQ((tokens[i].colocated ? "+" : "") + std::string(tokens[i].text), text);
      EXPECT_EQ(tokens[i].start, start);
      EXPECT_EQ(tokens[i].end, end);
      EXPECT_EQ(tokens[i].charStart, charStart);
      EXPECT_EQ(tokens[i].charEnd, charEnd);
    }
  }
}

TEST(Tokens, Utf16InputGivesCodeUnitOffsets) {
  Segmenter segmenter(fixtureDictionary());
  const Tokens tokens = segmenter.tokenize(u"\U0001F600中國", kQuery);
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens[0].text, "中国");
  EXPECT_EQ(tokens[0].start, 2u);
  EXPECT_EQ(tokens[0].end, 4u);
  EXPECT_EQ(tokens[0].charStart, 1u);
}

// Generated text of the fixture's words, other Han characters, Latin, digits, traditional
// characters and separators.
std::string generatedText(std::mt19937& rng) {
  static const char* const kPieces[] = {
      "中国", "人民", "银行", "人民银行", "中国人民银行", "发布", "公告", "研究生", "起源",
      "甲",   "乙",   "丙",   "國",       "銀",           "我",   "abc",  "X",      "3",
      ".",    "14",   " ",    "，",       "\xff"};
  std::uniform_int_distribution<std::size_t> length(0, 40), pick(0, std::size(kPieces) - 1);
  std::string text;
  for (std::size_t n = length(rng); n > 0; --n) text += kPieces[pick(rng)];
  return text;
}

TEST(Tokens, WithWholeRunsTheTextsAreTheClassicItemsPlusWordsAndCharacters) {
  std::mt19937 rng(20261222);
  Segmenter segmenter(fixtureDictionary());
  for (int round = 0; round < 3000; ++round) {
    const std::string text = generatedText(rng);
    SCOPED_TRACE(text);
    std::set<std::string> classic;
    const Items& items = segmenter.segment(text);
    for (const auto* list : {&items.words, &items.runs}) {
      for (std::string_view item : *list) classic.emplace(item);
    }
    std::set<std::string> texts, expected = classic;
    for (const Token& t : segmenter.tokenize(text, kWholeRuns)) {
      texts.emplace(t.text);
      // Beyond the classic items: single characters, and the dictionary words that the classic
      // scans do not report (those across two pieces, or cut away inside a long word).
      // And the parts of mixed letter and digit runs, colocated with their run.
      if (t.kind == TokenKind::Character ||
          (t.kind == TokenKind::Word && fixtureDictionary().contains(t.text)) ||
          (t.colocated && (t.kind == TokenKind::Latin || t.kind == TokenKind::Number))) {
        expected.emplace(t.text);
      }
      ASSERT_LE(t.start, t.end);
      ASSERT_LE(t.end, text.size());
    }
    EXPECT_EQ(texts, expected);
    // Query pieces are index pieces without the colocated tokens, and never overlap.
    std::vector<std::string> pieces;
    for (const Token& t : segmenter.tokenize(text, kIndex)) {
      if (!t.colocated) pieces.push_back(describe(t));
    }
    std::size_t lastEnd = 0;
    std::vector<std::string> query;
    for (const Token& t : segmenter.tokenize(text, kQuery)) {
      EXPECT_GE(t.start, lastEnd);
      lastEnd = t.end;
      query.push_back(describe(t));
    }
    EXPECT_EQ(query, pieces);
  }
}

}  // namespace
}  // namespace tavrin
