#include "segmenter/prefix_lookup.h"

#include <gtest/gtest.h>

#include <random>

#include "segmenter_fixtures.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::dictionaryOf;
using test::u8;

// The answer of asking hmx about each prefix, longest first.
std::size_t longestByHmx(const DictionaryTable& d, std::u16string_view window) {
  for (std::size_t len = window.size(); len >= 2; --len) {
    if (d.hmx(window.substr(0, len), wordTag)) return len;
  }
  return 0;
}

TEST(LongestWordPrefix, FindsTheLongestPrefixThatIsAWord) {
  DictionaryTable d =
      dictionaryOf({u"中华", u"中华人民", u"中华人民共和国", u"乎乎住", u"ab", u" 北京 "});
  const struct {
    std::u16string_view window;
    std::size_t expected;
  } cases[] = {
      {u"中华人民共和国万岁", 7},
      {u"中华人民共", 4},
      {u"中华人", 2},
      {u"中", 0},
      {u"", 0},
      {u"华人民", 0},
      // Bucket and key alike answer for each other, as in hmx.
      {u"低乏乎", 3},
      // hmx trims spaces, so a window with spaces gives what hmx gives.
      {u"北京 x", 3},
      {u" 北京x", 3},
      {u"ab c", 3},
      {u"abc", 2},
      {u"一二三四五六七八九十甲中华", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.window));
    EXPECT_EQ(longestWordPrefix(d, c.window), c.expected);
  }
}

TEST(LongestWordPrefix, AgreesWithHmxOnGeneratedWindows) {
  // Characters whose bytes exercise every part of both hashes: ASCII, Han, high bytes, surrogates.
  constexpr std::u16string_view kUnits = u"中国人a1 \u00FF\uFFFF\u4E4E\u4F4F\u4F4E\u4E4F\U00020000";
  std::mt19937 rng(7);
  auto randomText = [&](std::size_t len) {
    std::u16string s;
    for (std::size_t k = 0; k < len; ++k) s += kUnits[rng() % kUnits.size()];
    return s;
  };
  // The same words on the chains and beside them (as words added at run time are).
  DictionaryTable chains, beside;
  for (int k = 0; k < 20000; ++k) {
    const std::u16string word = randomText(2 + rng() % 5);
    chains.hm(word, wordTag);
    beside.addWord(word, std::nullopt);
  }
  ASSERT_EQ(beside.keyNodeCount, 0);
  std::size_t found = 0;
  for (DictionaryTable* table : {&chains, &beside}) {
    SCOPED_TRACE(table == &chains ? "words on the chains" : "words beside the chains");
    DictionaryTable& d = *table;
    d.buildFastLookup();
    for (int k = 0; k < 100000; ++k) {
      const std::u16string window = randomText(rng() % (kMaxCandidateLength + 1));
      const std::size_t expected = longestByHmx(d, window);
      ASSERT_EQ(longestWordPrefix(d, window), expected) << u8(window);
      found += expected != 0;
    }
  }
  EXPECT_GT(found, 1000u);  // the comparison covered many hits, not only misses
}

}  // namespace
}  // namespace tavrin
