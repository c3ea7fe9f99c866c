/*
 * Pins the two hashes of a UTF-16 text to fixed values: m2c, which picks the bucket, and m2d, the
 * fingerprint. Further tests cover texts that share a bucket, the formula for a single code unit,
 * and very long input.
 */
#include "dictionary/hash.h"

#include <gtest/gtest.h>

#include <string>

#include "test_text.h"

namespace tavrin {
namespace {

using test::u8;

struct HashCase {
  std::u16string_view text;
  int32_t bucketHash;
  int32_t fingerprint;
};

TEST(Hashes, ReproduceWorkedValues) {
  // 一丁 and 一伀 share bucket hash 9981 and differ in fingerprint, while 乎乎住 and 低乏乎 agree in both
  // values.
  const HashCase cases[] = {
      {u"", 0, 16727871},
      {u"a", 12319, 10370881},
      {u"ab", 6357090, 10370913},
      {u"abc", 6369602, 10358342},
      {u"中", 5793, 13768847},
      {u"中国", 2959353, 8657172},
      {u"中国人", 8092472, 8668550},
      {u"中华人民", 8287052, 9466591},
      {u"中华人民共和国", 4093332, 3939946},
      {u"乎乎住", 131, 16727749},
      {u"低乏乎", 131, 16727749},
      {u"一丁", 9981, 11606160},
      {u"一伀", 9981, 11540625},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    EXPECT_EQ(m2c(c.text), c.bucketHash);
    EXPECT_EQ(m2d(c.text), c.fingerprint);
  }
}

TEST(Hashes, CollidingPairsShareTheBucketHash) {
  const std::pair<std::u16string_view, std::u16string_view> pairs[] = {
      {u"中国", u"中司"}, {u"中大", u"中活"}, {u"乎乎住", u"低乏乎"}};
  for (const auto& [a, b] : pairs) {
    SCOPED_TRACE(u8(a) + " / " + u8(b));
    EXPECT_EQ(m2c(a), m2c(b));
  }
  // So m2d gives 8460569 for 中司 against 8657172 for 中国: the fingerprint separates two texts of one
  // bucket.
  EXPECT_EQ(m2d(u"中司") + 3, 8460572);
}

TEST(Hashes, OneCodeUnitIsLowTimes127PlusHigh) {
  // 45 * 127 + 78 = 5793, the value listed for 中 above.
  EXPECT_EQ(m2c(u"\u4e2d"), 0x2D * 127 + 0x4E);
}

TEST(Hashes, LongTextsStayNonNegative) {
  // 16,383 code units is the last length inside the domain; beyond it the hash must still be
  // usable.
  for (std::size_t length : {16383u, 16384u, 100000u}) {
    SCOPED_TRACE(length);
    const std::u16string text(length, u'\uffff');
    EXPECT_GE(m2c(text), 0);
    EXPECT_GE(m2d(text), 0);
  }
  // The bound 2^24 - 1 is checked only at the last length inside the domain.
  EXPECT_LE(m2c(std::u16string(16383, u'\uffff')), 16777215);
}

}  // namespace
}  // namespace tavrin
