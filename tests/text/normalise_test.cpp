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

}  // namespace
}  // namespace tavrin
