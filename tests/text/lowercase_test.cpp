#include "text/lowercase.h"

#include <gtest/gtest.h>

#include <string>

#include "test_text.h"

namespace tavrin {
namespace {

TEST(LowerCase, LowersOneCodeUnitForOne) {
  struct Case {
    std::u16string_view text;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {u"", u""},
      {u"ABCXYZ abcxyz 0123 @[`{", u"abcxyz abcxyz 0123 @[`{"},
      {u"MP3播放器", u"mp3播放器"},
      {u"ÀÉÎÕÜ", u"àéîõü"},
      {u"ΣΑΒ ДЖ", u"σαβ дж"},
      {u"ＡＢＣ", u"ａｂｃ"},
      // Simple case mapping: İ becomes a plain i, not i with a combining dot.
      {u"İ", u"i"},
      {u"中国\r\n，。", u"中国\r\n，。"},
      // A supplementary character (Deseret capital long I) is two code units and stays as it is.
      {u"\U00010400A", u"\U00010400a"},
      {u"\xD800X", u"\xD800x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    std::u16string text(c.text);
    lowerCaseInPlace(text);
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
}  // namespace tavrin
