// Tokens keep every letter and digit: full-width forms, accents, other scripts, Han of every block
// and the numeral zero written as 〇 or ○; queries are folded the same way, and offsets point at
// the text as given.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <random>
#include <string>
#include <vector>

#include "library_fixtures.h"
#include "tavrin/tavrin.h"
#include "text/codec.h"

namespace tavrin {
namespace {

using test::fixtureDictionary;

constexpr TokenOptions kIndex{TokenMode::Index, false};
constexpr TokenOptions kQuery{TokenMode::Query, false};

std::vector<std::string> describeAll(const Tokens& tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) {
    out.push_back(std::string(t.colocated ? "+" : "") + std::string(t.text) + "/" +
                  tokenKindName(t.kind));
  }
  return out;
}

TEST(TokenFolding, KeepsEveryLetterAndDigit) {
  const struct {
    std::string text;
    TokenOptions options;
    std::vector<std::string> tokens;
  } cases[] = {
      {"第２５届ＡＰＥＣ会议，１９９７年二○○一年",
       kQuery,
       {"第/char", "25/number", "届/char", "apec/latin", "会议/run", "1997/number",
        "年二〇〇一年/stretch"}},
      {"ＡＢＣ１５　３.５亿元 ３．５",
       kQuery,
       {"abc15/latin", "3.5/number", "亿元/run", "3.5/number"}},
      {"café naïve Ǆemal", kQuery, {"café/latin", "naïve/latin", "ǆemal/latin"}},
      {"Москва, Ελλάδα", kQuery, {"москва/latin", "ελλάδα/latin"}},
      {"ひらがなカタカナ 한국어", kQuery, {"ひらがな/latin", "カタカナ/latin", "한국어/latin"}},
      {"二〇二四年 二○二四年", kQuery, {"二〇二四年/stretch", "二〇二四年/stretch"}},
      // ○ that is no numeral stays a symbol.
      {"圆○形", kQuery, {"圆/char", "形/char"}},
      {"①② Ⅻ ٢٠٢٤", kQuery, {"①②/number", "ⅻ/number", "٢٠٢٤/number"}},
      // Han of the extension blocks: outside the BMP a piece of its own, inside it a character the
      // dictionary lacks.
      {"𠮷野家", kIndex, {"𠮷/char", "野家/run", "+野/char", "+家/char"}},
      {"𠮷𠮷中国", kIndex, {"𠮷𠮷/stretch", "+𠮷/char", "+𠮷/char", "中国/run"}},
      {"㐀中国人民", kIndex, {"㐀/char", "中国/word", "人民/word"}},
      // A compatibility ideograph is its unified form (豈, simplified to 岂).
      {"\xEF\xA4\x80", kQuery, {"岂/char"}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describeAll(segmenter.tokenize(c.text, c.options)), c.tokens);
  }
}

// A query in query mode against a document in index mode, as a phrase: each of its tokens as far
// from the first in the document as in the query.
bool phraseMatches(Segmenter& segmenter, const std::string& document, const std::string& query) {
  const Tokens doc = segmenter.tokenize(document, kIndex);
  const Tokens words = segmenter.tokenize(query, kQuery);
  if (words.empty()) return false;
  for (const Token& first : doc) {
    bool all = first.text == words[0].text;
    for (std::size_t k = 1; k < words.size() && all; ++k) {
      const uint32_t wanted = first.position + words[k].position - words[0].position;
      bool found = false;
      for (const Token& t : doc) found = found || (t.text == words[k].text && t.position == wanted);
      all = found;
    }
    if (all) return true;
  }
  return false;
}

TEST(TokenFolding, QueriesFoldAsDocumentsDo) {
  const struct {
    std::string document, query;
    bool found;
  } searches[] = {
      {"他于1997年毕业", "１９９７年", true},
      {"他于１９９７年毕业", "1997年", true},
      {"第２５届ＡＰＥＣ会议", "APEC会议", true},
      {"apec会议", "ＡＰＥＣ", true},
      {"二○○一年", "二〇〇一年", true},
      {"CAFÉ", "café", true},
      {"𠮷野家", "𠮷野家", true},
      {"𠮷野家", "野家", true},
      {"1997年", "１９９８年", false},
      {"cafe", "café", false},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const auto& s : searches) {
    SCOPED_TRACE(s.document + " / " + s.query);
    EXPECT_EQ(phraseMatches(segmenter, s.document, s.query), s.found);
  }
}

TEST(TokenFolding, OffsetsPointAtTheSource) {
  using Expected = std::tuple<std::string, std::size_t, std::size_t, std::size_t, std::size_t>;
  const struct {
    std::string name, input;
    Encoding encoding;
    std::vector<Expected> tokens;  // text, byte start, byte end, code point start, end
  } cases[] = {
      {"utf-8 full-width", "ＡＢ中国", Encoding::Utf8, {{"ab", 0, 6, 0, 2}, {"中国", 6, 12, 2, 4}}},
      {"gbk full-width",
       "\xa3\xc1\xa3\xc2\xd6\xd0\xb9\xfa",
       Encoding::Gbk,
       {{"ab", 0, 4, 0, 2}, {"中国", 4, 8, 2, 4}}},
      {"gbk circle",
       "\xb6\xfe\xa1\xf0\xa1\xf0\xd2\xbb\xc4\xea x",
       Encoding::Gbk,
       {{"二〇〇一年", 0, 10, 0, 5}, {"x", 11, 12, 6, 7}}},
      {"supplementary",
       "𠮷野家 é",
       Encoding::Utf8,
       {{"𠮷", 0, 4, 0, 1}, {"野家", 4, 10, 1, 3}, {"é", 11, 13, 4, 5}}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Tokens tokens = segmenter.tokenize(c.input, kQuery, c.encoding);
    ASSERT_EQ(tokens.size(), c.tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const auto& [text, start, end, charStart, charEnd] = c.tokens[i];
      EXPECT_EQ(tokens[i].text, text);
      EXPECT_EQ(tokens[i].start, start);
      EXPECT_EQ(tokens[i].end, end);
      EXPECT_EQ(tokens[i].charStart, charStart);
      EXPECT_EQ(tokens[i].charEnd, charEnd);
    }
  }
  // UTF-16 input: code units for start/end, code points for charStart/charEnd.
  const Tokens tokens = segmenter.tokenize(u"\U00020BB7野家Ａ", kQuery);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[1].text, "野家");
  EXPECT_EQ(tokens[1].start, 2u);
  EXPECT_EQ(tokens[1].charStart, 1u);
  EXPECT_EQ(tokens[2].text, "a");
  EXPECT_EQ(tokens[2].end, 5u);
  EXPECT_EQ(tokens[2].charEnd, 4u);
}

// The token texts and offsets of a UTF-8 document whatever folding changed: most Chinese text
// changes only punctuation (，) and ASCII capitals, and then the texts are the input's bytes with
// the capitals made small; anything else is written from the folded text. UTF-8 input, the
// streamed tokens and UTF-16 input give the same texts.
TEST(TokenFolding, TextsAreTheFoldedTextsWhateverFoldingChanged) {
  using Expected = std::tuple<std::string, std::size_t, std::size_t>;  // text, byte start, end
  const struct {
    std::string input;
    std::vector<Expected> tokens;
  } cases[] = {
      {"中国，人民。", {{"中国", 0, 6}, {"人民", 9, 15}}},
      {"Debian 项目　TAVRIN：ok",
       {{"debian", 0, 6}, {"项目", 7, 13}, {"tavrin", 16, 22}, {"ok", 25, 27}}},
      {"ZZ（3.14）", {{"zz", 0, 2}, {"3.14", 5, 9}}},
      {"3．14 X", {{"3.14", 0, 6}, {"x", 7, 8}}},
      {"中國X", {{"中国", 0, 6}, {"x", 6, 7}}},
      {"ab\xff中国", {{"ab", 0, 2}, {"中国", 3, 9}}},
      {"𠮷野家，AB", {{"𠮷", 0, 4}, {"野家", 4, 10}, {"ab", 13, 15}}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Tokens tokens = segmenter.tokenize(c.input, kQuery);
    std::vector<Expected> got;
    for (const Token& t : tokens) got.emplace_back(std::string(t.text), t.start, t.end);
    EXPECT_EQ(got, c.tokens);
    std::vector<Expected> streamed;
    segmenter.forEachToken(c.input, kQuery, [&](const Token& t) {
      streamed.emplace_back(std::string(t.text), t.start, t.end);
      return true;
    });
    EXPECT_EQ(streamed, c.tokens);
    std::vector<std::string> fromUtf16;
    for (const Token& t : segmenter.tokenize(utf8ToUtf16(c.input), kQuery)) {
      fromUtf16.emplace_back(t.text);
    }
    std::vector<std::string> texts;
    for (const auto& e : c.tokens) texts.push_back(std::get<0>(e));
    EXPECT_EQ(fromUtf16, texts);
  }
}

// Every code unit of the Basic Multilingual Plane between and inside runs of each kind: the token
// texts of UTF-8 input, which are copied from the input where folding allows, equal those of UTF-16
// input, which are always written from the folded text.
TEST(TokenFolding, EveryUnitGivesTheSameTextsFromUtf8AndUtf16) {
  Segmenter segmenter(fixtureDictionary());
  for (uint32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::u16string unit(1, static_cast<char16_t>(c));
    const std::u16string text = u"Ab" + unit + u"中国" + unit + u"3" + unit + u"1，x";
    const std::string utf8 = utf16ToUtf8(text);
    const Tokens fromUtf8 = segmenter.tokenize(utf8, kIndex);
    const Tokens fromUtf16 = segmenter.tokenize(text, kIndex);
    ASSERT_EQ(fromUtf8.size(), fromUtf16.size()) << "U+" << std::hex << c;
    for (std::size_t i = 0; i < fromUtf8.size(); ++i) {
      ASSERT_EQ(fromUtf8[i].text, fromUtf16[i].text) << "U+" << std::hex << c;
    }
  }
}

// Whether every code point of `text` that ICU calls alphabetic or numeric lies inside some token's
// code point range, in both modes and for UTF-8 and UTF-16 input alike.
void expectNothingLost(Segmenter& segmenter, const std::u16string& text) {
  std::vector<bool> letterOrDigit;
  for (std::size_t i = 0; i < text.size();) {
    UChar32 c;
    U16_NEXT(text.data(), i, text.size(), c);
    letterOrDigit.push_back(u_isUAlphabetic(c) || u_getNumericValue(c) != U_NO_NUMERIC_VALUE);
  }
  const std::string utf8 = utf16ToUtf8(text);
  for (const TokenOptions& options : {kIndex, kQuery}) {
    for (const Tokens& tokens :
         {segmenter.tokenize(utf8, options), segmenter.tokenize(text, options)}) {
      std::vector<bool> covered(letterOrDigit.size(), false);
      for (const Token& t : tokens) {
        ASSERT_LT(t.charStart, t.charEnd);
        ASSERT_LE(t.charEnd, covered.size());
        for (std::size_t k = t.charStart; k < t.charEnd; ++k) covered[k] = true;
      }
      for (std::size_t k = 0; k < covered.size(); ++k) {
        if (letterOrDigit[k] && !covered[k]) {
          ADD_FAILURE() << "code point " << k << " lost, of " << utf8;
          return;
        }
      }
    }
  }
}

void append(std::u16string& text, UChar32 c) {
  if (c >= 0xD800 && c <= 0xDFFF) return;
  char16_t units[2];
  std::size_t n = 0;
  U16_APPEND_UNSAFE(units, n, c);
  text.append(units, n);
}

TEST(TokenFolding, NoLetterOrDigitOfAnyScriptIsLost) {
  Segmenter segmenter(fixtureDictionary());
  // Every code point, in rows of 500 neighbours.
  for (UChar32 from = 0; from <= 0x10FFFF; from += 500) {
    std::u16string text;
    for (UChar32 c = from; c < from + 500 && c <= 0x10FFFF; ++c) append(text, c);
    expectNothingLost(segmenter, text);
  }
  // Generated text that mixes the characters the rules are about with words, spaces and marks.
  static const std::u16string_view kPieces[] = {
      u"中国", u"人民银行", u"二", u"○",  u"〇",     u"一",         u"年",         u"Ａ",
      u"１",   u"．",       u".",  u"3",  u"é",      u"e\u0301",    u"ж",          u"Ω",
      u"か",   u"カ",       u"ー", u"한", u"𠮷",     u"\U0001D41A", u"①",          u"Ⅻ",
      u"٣",    u"\u3000",   u" ",  u"，", u"\uF900", u"\U0002F803", u"\U0001F600", u"々"};
  std::mt19937 rng(20240917);
  std::uniform_int_distribution<std::size_t> length(1, 60), pick(0, std::size(kPieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    for (std::size_t n = length(rng); n > 0; --n) text += kPieces[pick(rng)];
    expectNothingLost(segmenter, text);
  }
}

}  // namespace
}  // namespace tavrin
