#include "text/utf8_map.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codec.h"

namespace tavrin {
namespace {

// Every piece of a text that mixes one-, two- and three-byte characters (U+007F, U+0080, U+07FF,
// U+0800 and U+FFFF are the edges of the lengths) is the piece's own UTF-8, as the item-by-item
// conversion gives it.
TEST(Utf8Map, EveryPieceIsItsOwnUtf8) {
  const std::u16string text = u"a\u007f\u0080中\u07ff\u0800é1\uffff文\u3000z";
  Utf8Map map;
  std::string bytes;
  ASSERT_TRUE(map.assign(u"很长的一段以前的文本，比下一段长得多",
                         bytes));  // a shorter text after a longer
  ASSERT_TRUE(map.assign(text, bytes));
  for (std::size_t start = 0; start <= text.size(); ++start) {
    for (std::size_t end = start; end <= text.size(); ++end) {
      ASSERT_EQ(map.piece(start, end), utf16ToUtf8(text.substr(start, end - start)))
          << start << ".." << end;
    }
  }
  ASSERT_TRUE(map.assign(u"", bytes));
  EXPECT_EQ(map.piece(0, 0), "");

  // Given the text's UTF-8, the map gives the same pieces.
  const std::string utf8 = utf16ToUtf8(text);
  ASSERT_TRUE(map.assignUtf8(u"很长的一段以前的文本，比下一段长得多",
                             utf16ToUtf8(u"很长的一段以前的文本，比下一段长得多"), bytes));
  ASSERT_TRUE(map.assignUtf8(text, utf8, bytes));
  for (std::size_t start = 0; start <= text.size(); ++start) {
    for (std::size_t end = start; end <= text.size(); ++end) {
      ASSERT_EQ(map.piece(start, end), utf16ToUtf8(text.substr(start, end - start)))
          << "given UTF-8, " << start << ".." << end;
    }
  }
}

// A pair cut at a piece's end is U+FFFD in the piece but one character in the whole, so a text
// with any surrogate is refused and the caller converts piece by piece.
TEST(Utf8Map, RefusesTextWithSurrogates) {
  const std::u16string cases[] = {u"中\U00020000国", std::u16string(u"中") + char16_t{0xD800},
                                  std::u16string(1, char16_t{0xDFFF}) + u"a"};
  Utf8Map map;
  std::string bytes;
  for (const std::u16string& text : cases) EXPECT_FALSE(map.assign(text, bytes));
}

}  // namespace
}  // namespace tavrin
