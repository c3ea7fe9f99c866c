#include "text/ftoj.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>

#include "test_text.h"

namespace tavrin {
namespace {

using test::u8;

struct FToJCase {
  std::u16string_view text;
  std::u16string_view expected;
};

// FToJ of every case is the expected text, one code unit for one.
template <std::size_t N>
void expectFToJ(const FToJCase (&cases)[N]) {
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    const std::u16string out = FToJ(c.text);
    EXPECT_EQ(out, c.expected);
    EXPECT_EQ(out.size(), c.text.size());
  }
}

TEST(FToJ, ReplacesTraditionalCharactersAndKeepsTheRest) {
  const FToJCase cases[] = {
      {u"", u""},
      {u"國", u"国"},
      {u"華", u"华"},
      {u"體", u"体"},
      {u"中華人民共和國", u"中华人民共和国"},
      {u"今天天氣很好", u"今天天气很好"},
      {u"中华人民共和国", u"中华人民共和国"},
      {u"Hello, World! 0123 ~_", u"Hello, World! 0123 ~_"},
      {u"ABC國xyz", u"ABC国xyz"},
      {u"第一行\r\n第二行\r\n", u"第一行\r\n第二行\r\n"},
      {u"\t國 ，。", u"\t国 ，。"},
      // First simplified form of a character with several.
      {u"乾髮", u"干发"},
      // A chain of pairs (薴 -> 苧, 苧 -> 苎): each pair applies as written, once.
      {u"薴", u"苧"},
      {u"苧", u"苎"},
      {u"薴苧", u"苧苎"},
  };
  expectFToJ(cases);
}

TEST(FToJ, CharactersOutsideCodePage936BecomeOneQuestionMarkEach) {
  const FToJCase cases[] = {
      {u"한국어", u"???"},
      {u"國한a", u"国?a"},
      // U+20000, a surrogate pair: both halves are lost, one for one.
      {u"a\U00020000b", u"a??b"},
      {u"\xD800", u"?"},
      {u"x\xDC00y", u"x?y"},
      // The euro sign is in code page 936 (byte 0x80); the Ethiopic syllable is not.
      {u"€ሀ", u"€?"},
  };
  expectFToJ(cases);
}

TEST(FToJ, ConvertsPastZeroCharacters) {
  const std::u16string text(u"國\0華\0\0體abc", 9);
  const std::u16string expected(u"国\0华\0\0体abc", 9);
  EXPECT_EQ(FToJ(text), expected);
  EXPECT_EQ(FToJ(std::u16string(u"\0", 1)), std::u16string(u"\0", 1));
}

TEST(FToJ, InPlaceFormGivesTheSameText) {
  std::u16string text = u"中華한ABC\r\n";
  FToJInPlace(text);
  EXPECT_EQ(text, u"中华?ABC\r\n");
}

// Converts one code unit to windows-936 and back, stopping at the first substitution.
bool roundTripsThroughCodePage936(UConverter* conv, char16_t c) {
  char bytes[8];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n =
      ucnv_fromUChars(conv, bytes, sizeof bytes, reinterpret_cast<const UChar*>(&c), 1, &status);
  if (U_FAILURE(status) || n == 0) return false;
  UChar back[4];
  const int32_t m = ucnv_toUChars(conv, back, 4, bytes, n, &status);
  return U_SUCCESS(status) && m == 1 && back[0] == c;
}

// Every code unit either stays, becomes "?" exactly when code page 936 cannot carry it, or is a
// traditional character replaced by a simplified one that the code page can carry.
TEST(FToJ, AgreesWithTheCodePageForEveryCodeUnit) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, decltype(&ucnv_close)> conv(ucnv_open("windows-936", &status),
                                                          &ucnv_close);
  ASSERT_TRUE(U_SUCCESS(status));
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  ASSERT_TRUE(U_SUCCESS(status));

  std::u16string all(0x10000, u'\0');
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char16_t>(i);
  const std::u16string out = FToJ(all);
  ASSERT_EQ(out.size(), all.size());

  std::size_t replaced = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const char16_t c = all[i];
    const bool representable = roundTripsThroughCodePage936(conv.get(), c);
    if (!representable) {
      EXPECT_EQ(out[i], u'?') << "U+" << std::hex << i;
    } else if (out[i] != c) {
      ++replaced;
      EXPECT_TRUE(roundTripsThroughCodePage936(conv.get(), out[i])) << "U+" << std::hex << i;
      EXPECT_GE(c, 0x80) << "U+" << std::hex << i;
    }
  }
  // The table holds a few thousand pairs; far fewer would mean it was not compiled in.
  EXPECT_GT(replaced, 2000u);
}

}  // namespace
}  // namespace tavrin
