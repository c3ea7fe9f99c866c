// Folding for tokens: the compiled maps against the ICU the tests run with, and what the fold does
// to the characters it is for.
#include "text/token_fold.h"

#include <gtest/gtest.h>

#include <string>

#include "test_text.h"
#include "text/token_chars.h"
#include "text/token_maps.h"

namespace tavrin {
namespace {

TEST(TokenFold, CompiledMapsEqualTheOnesComputedFromIcuNow) {
  const CodeUnitMap fold = computeTokenFoldMap();
  const TokenCharMap chars = computeTokenCharMap();
  int differences = 0;
  for (std::size_t c = 0; c < 0x10000 && differences < 10; ++c) {
    if (tokenFoldMap()[c] != fold[c] || tokenCharMap()[c] != chars[c]) {
      ++differences;
      ADD_FAILURE() << "code unit U+" << std::hex << c << ": compiled "
                    << unsigned{tokenFoldMap()[c]} << "/" << tokenCharMap()[c] << ", ICU now gives "
                    << unsigned{fold[c]} << "/" << chars[c];
    }
  }
}

TEST(TokenFold, FoldsWidthCaseAndVariantsOneUnitForOne) {
  const struct {
    std::u16string_view text, folded;
  } cases[] = {
      {u"ＡＢＣ１５　ｘ！", u"abc15 x!"},
      {u"中國銀行", u"中国银行"},
      // Outside code page 936: kept and lower-cased, where the classic map gives "?".
      {u"ÀÉÎ ŒÆ Ǆ", u"àéî œæ ǆ"},
      {u"한국어 ÜBER", u"한국어 über"},
      // Surrogate pairs stay pairs: Han of extension B, and a capital outside the BMP lower-cased.
      {u"\U00020BB7野家 \U0001E900", u"\U00020BB7野家 \U0001E922"},
      // Compatibility ideographs become their unified forms when the length stays the same (豈,
      // then simplified), and stay as they are when it would not (U+2F800 is U+4E3D).
      {u"\uF900 \U0002F803 \U0002F800", u"岂 \U00020122 \U0002F800"},
      // ○ beside a Han numeral (before it, or after its row of ○) is the numeral zero.
      {u"二○○一年 ○○五 十○", u"二〇〇一年 〇〇五 十〇"},
      {u"○ 圆○形 a○1", u"○ 圆○形 a○1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    std::u16string text(c.text);
    foldForTokens(text);
    EXPECT_EQ(test::u8(text), test::u8(c.folded));
    std::u16string into;
    foldForTokensInto(c.text, into);
    EXPECT_EQ(into, text);
  }
}

// What foldForTokens answers: true only when nothing but ASCII capitals and units that became
// ASCII punctuation or a space changed, so that the letters, digits and full stops of the folded
// text are those of the text as given but for ASCII case.
TEST(TokenFold, TellsWhetherOnlyCapitalsAndPunctuationChanged) {
  const struct {
    std::u16string_view text;
    bool onlyCapitalsAndPunctuation;
  } cases[] = {
      {u"", true},
      {u"中国人民，银行。", true},
      {u"Debian 项目　ABC：（ok）", true},
      {u"3.14 第25届", true},
      {u"ＡＢＣ", false},    // full-width letters become letters
      {u"第２５届", false},  // and full-width digits digits
      {u"3．14", false},     // a full-width full stop joins a number
      {u"中國", false},
      {u"ÀÉ", false},
      {u"二○○一", false},
      {u"○", false},
      {u"𠮷野家", false},
      {u"豈", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    std::u16string text(c.text);
    EXPECT_EQ(foldForTokens(text), c.onlyCapitalsAndPunctuation);
  }
  // A text that holds a surrogate, paired or not, is never as given: callers skip counting code
  // points on that answer.
  for (const char16_t lone :
       {char16_t{0xD800}, char16_t{0xDBFF}, char16_t{0xDC00}, char16_t{0xDFFF}}) {
    std::u16string text = {u'a', lone, u'b'};
    EXPECT_FALSE(foldForTokens(text)) << std::hex << unsigned{lone};
  }
}

// A lone surrogate is kept as it is, and the units after it are folded as ever: a lead surrogate
// at the end, before a unit that is no trail, before a ○ that is 〇, and a trail by itself.
TEST(TokenFold, KeepsLoneSurrogates) {
  const struct {
    std::u16string text, folded;
  } cases[] = {
      {{u'Ａ', char16_t{0xD800}}, {u'a', char16_t{0xD800}}},
      {{char16_t{0xD83D}, u'Ｂ', u'二', u'○'}, {char16_t{0xD83D}, u'b', u'二', u'〇'}},
      {{u'二', char16_t{0xDBFF}, u'○'}, {u'二', char16_t{0xDBFF}, u'○'}},
      {{char16_t{0xDC00}, u'Ｃ', char16_t{0xD840}, char16_t{0xDFB7}},
       {char16_t{0xDC00}, u'c', char16_t{0xD840}, char16_t{0xDFB7}}},
  };
  for (const auto& c : cases) {
    std::u16string text = c.text;
    foldForTokens(text);
    EXPECT_EQ(text, c.folded);
    std::u16string into;
    foldForTokensInto(c.text, into);
    EXPECT_EQ(into, c.folded);
  }
}

TEST(TokenChars, JudgeByScriptAndProperty) {
  const struct {
    char32_t c;
    TokenChar kind;
    bool hanNumeral;
  } cases[] = {
      {U'中', TokenChar::Han, false},       {U'\u3400', TokenChar::Han, false},
      {U'\u9FEF', TokenChar::Han, false},   {U'\U00020BB7', TokenChar::Han, false},
      {U'〇', TokenChar::Han, true},        {U'二', TokenChar::Han, true},
      {U'亿', TokenChar::Han, true},        {U'々', TokenChar::Han, false},
      {U'7', TokenChar::Digit, false},      {U'\u0663', TokenChar::Digit, false},
      {U'①', TokenChar::Numeral, false},    {U'Ⅻ', TokenChar::Numeral, false},
      {U'½', TokenChar::Numeral, false},    {U'a', TokenChar::Letter, false},
      {U'ж', TokenChar::Letter, false},     {U'か', TokenChar::Letter, false},
      {U'한', TokenChar::Letter, false},    {U'\u0301', TokenChar::Mark, false},
      {U'○', TokenChar::Other, false},      {U'，', TokenChar::Other, false},
      {U'\u2F00', TokenChar::Other, false},  // a Kangxi radical: a symbol, not a character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    const uint16_t entry = tokenCharOf(static_cast<UChar32>(c.c));
    EXPECT_EQ(tokenCharKind(entry), c.kind);
    EXPECT_EQ((entry & kHanNumeralBit) != 0, c.hanNumeral);
  }
}

}  // namespace
}  // namespace tavrin
