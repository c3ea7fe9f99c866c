#include "text/normalise.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

// In place and into a copy give the same, over every code unit.
TEST(Normalise, InPlaceGivesWhatTheCopyGives) {
  std::u16string all(0x10000, u'\0');
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = static_cast<char16_t>(c);
  const std::u16string copy = normaliseText(all);
  normaliseInPlace(all);
  EXPECT_EQ(all, copy);
  EXPECT_EQ(all.substr(0x41, 3), u"abc");
}

TEST(NormaliseText, SimplifiesThenLowerCases) {
  EXPECT_EQ(normaliseText(u"今天天氣很好ABC123"), u"今天天气很好abc123");
  EXPECT_EQ(normaliseText(u"한A\r\n"), u"?a\r\n");
  EXPECT_EQ(normaliseText(std::u16string(u"國\0B", 3)), std::u16string(u"国\0b", 3));
  EXPECT_EQ(normaliseText(u""), u"");
}

}  // namespace
}  // namespace tavrin
