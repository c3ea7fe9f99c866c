/*
 * Checks the character tests that start and continue runs, using tables of input text and expected
 * class value. One function classifies a character, and the other three return a class when a run
 * may go on and 0 when it may not. Empty or too short input is part of the contract and must give
 * a plain "no".
 */
#include "segmenter/classes.h"

#include <gtest/gtest.h>

#include "test_text.h"

namespace tavrin {
namespace {

using test::u8;

struct ClassCase {
  std::u16string_view hds;
  uint8_t expected;
};

TEST(CharacterClasses, BanFindsTheClassAtTheRangeBounds) {
  // Each range bound is paired with its neighbour outside: U+9FA5 is Han, U+9FA6 is not.
  const ClassCase cases[] = {
      {u"\u4E00", CLASS_HAN},   {u"\u9FA5", CLASS_HAN},   {u"\u4DFF", CLASS_OTHER},
      {u"\u9FA6", CLASS_OTHER}, {u"\uF900", CLASS_HAN},   {u"\uFA2D", CLASS_HAN},
      {u"\uF8FF", CLASS_OTHER}, {u"\uFA2E", CLASS_OTHER}, {u"\u3007", CLASS_OTHER},
      {u"\u3400", CLASS_OTHER}, {u"0", CLASS_NUMBER},     {u"9", CLASS_NUMBER},
      {u"/", CLASS_OTHER},      {u":", CLASS_OTHER},      {u"a", CLASS_LATIN},
      {u"z", CLASS_LATIN},      {u"`", CLASS_OTHER},      {u"{", CLASS_OTHER},
      {u"A", CLASS_OTHER},      {u".", CLASS_OTHER},      {u"\uFF10", CLASS_OTHER},
      {u"\uFF41", CLASS_OTHER}, {u"a中", CLASS_LATIN},    {u"\U00020000", CLASS_OTHER},
      {u"*", CLASS_OTHER},      {u"", CLASS_OTHER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.hds));
    EXPECT_EQ(ban(c.hds), c.expected);
  }
}

TEST(CharacterClasses, Bn3AndBn5JudgeTheFirstCharacter) {
  const ClassCase han[] = {{u"中", CLASS_HAN},  {u"a", 0},   {u"5", 0},
                           {u"中a", CLASS_HAN}, {u"a中", 0}, {u"", 0}};
  for (const auto& c : han) {
    SCOPED_TRACE(u8(c.hds));
    EXPECT_EQ(bn3(c.hds), c.expected);
  }
  // A digit gives CLASS_LATIN here, not CLASS_NUMBER, so a run begun by a letter can take in
  // digits.
  const ClassCase latin[] = {{u"5", CLASS_LATIN}, {u"q", CLASS_LATIN},  {u".", 0}, {u"中", 0},
                             {u"A", 0},           {u"q.", CLASS_LATIN}, {u"", 0}};
  for (const auto& c : latin) {
    SCOPED_TRACE(u8(c.hds));
    EXPECT_EQ(bn5(c.hds), c.expected);
  }
}

TEST(CharacterClasses, Bn4DecidesByTheMiddleCharacter) {
  // The window is previous, current and next character. A middle digit or lowercase letter
  // suffices, as in "x5y", but a full stop needs digits on both sides: "1.5" passes, "1.x" fails.
  const ClassCase cases[] = {
      {u"1.5", CLASS_NUMBER},
      {u"a.5", 0},
      {u"1.x", 0},
      {u"..5", 0},
      {u"1..", 0},
      {u"x5y", CLASS_NUMBER},
      {u"1ab", CLASS_NUMBER},
      {u"1A2", 0},
      {u"1,2", 0},
      {u".5.", CLASS_NUMBER},
      {u"9.0", CLASS_NUMBER},
      {u"1*2", 0},
      {u"1\uFF0E2", 0},
      {u"1.\uFF12", 0},
      // Missing characters count as class 0.
      {u"", 0},
      {u"1", 0},
      {u"15", CLASS_NUMBER},
      {u"1.", 0},
      {u"1a", CLASS_NUMBER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.hds));
    EXPECT_EQ(bn4(c.hds), c.expected);
  }
}

}  // namespace
}  // namespace tavrin
