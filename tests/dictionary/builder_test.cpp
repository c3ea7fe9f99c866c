/*
 * Feeds lines to a DictionaryBuilder and checks both its report and the DictionaryTable it fills.
 * Lines go in one at a time through add, or as one byte string through addWordList, which also
 * settles the encoding and splits the lines. The whole-list tests compare against a table filled
 * by direct hm calls; that comparison covers the node array byte for byte, so the expected words
 * must go in in the same order.
 */
#include "dictionary/builder.h"

#include <gtest/gtest.h>

#include "dic_folder.h"
#include "test_text.h"

namespace tavrin {
namespace {

TEST(DictionaryBuilder, AccountsForEveryLine) {
  DictionaryTable table;
  DictionaryBuilder builder(table);
  for (std::u16string_view line :
       {u"中国", u"", u"   ", u" 中国 ", u"中司", u"乎乎住", u"低乏乎", u"中华", u"中国"}) {
    builder.add(line);
  }
  // The nine lines come out as 4 added, 2 blank, 2 repeated and 1 collision. The padded " 中国 " is
  // one of the repeats, so outer spaces do not make a new word.
  const BuildReport& r = builder.report();
  EXPECT_EQ(r.wordsAdded, 4u);  // 中国 中司 乎乎住 中华
  EXPECT_EQ(r.blankLines, 2u);
  EXPECT_EQ(r.repeatedLines, 2u);
  ASSERT_EQ(r.collisions.size(), 1u);
  EXPECT_EQ(r.collisions[0].word, u"低乏乎");
  EXPECT_EQ(r.collisions[0].earlier, u"乎乎住");
  EXPECT_EQ(r.wordsNotAdded, 0u);
  EXPECT_EQ(r.alreadyInTable, 0u);
  // The colliding 低乏乎 takes no node.
  EXPECT_EQ(table.keyNodeCount, 4);
  // Bucket mates are still told apart by their keys.
  EXPECT_EQ(table.keyNodes[table.bucketHeads[259354]].next, 2);
}

TEST(DictionaryBuilder, CountsWordsThatFindTheTableFull) {
  DictionaryTable table;
  // Leaves room for one node: 中国 takes it, its second line still counts as a repeat, and 中司 and 中华
  // are not added.
  table.keyNodeCount = kKeyNodeCapacity - 1;
  DictionaryBuilder builder(table);
  for (std::u16string_view line : {u"中国", u"中司", u"中国", u"中华"}) builder.add(line);
  const BuildReport& r = builder.report();
  EXPECT_EQ(r.wordsAdded, 1u);
  EXPECT_EQ(r.repeatedLines, 1u);
  EXPECT_EQ(r.wordsNotAdded, 2u);
  EXPECT_EQ(table.keyNodeCount, kKeyNodeCapacity);
}

TEST(DictionaryBuilder, WordsFromBeforeAreNeitherRepeatsNorCollisions) {
  DictionaryTable table;
  table.hm(u"中国", wordTag);
  DictionaryBuilder builder(table);
  builder.add(u"中国");
  EXPECT_EQ(builder.report().alreadyInTable, 1u);
  EXPECT_EQ(builder.report().repeatedLines, 0u);
  EXPECT_TRUE(builder.report().collisions.empty());
}

TEST(DictionaryBuilder, WholeListGivesTheSameTableAsHmLineByLine) {
  const std::string list = "\xEF\xBB\xBF" + test::u8(u"中国\n中司\r\n\xC3\n中华\r计算机");
  DictionaryTable built;
  DictionaryBuilder builder(built);
  // The mark makes it UTF-8 even though GBK is named for lists without one.
  std::string withBadLine = list;
  withBadLine.replace(withBadLine.find("\xC3\x83"), 2, "\xC3");
  EXPECT_EQ(builder.addWordList(withBadLine, Encoding::Gbk), Encoding::Utf8);
  EXPECT_EQ(builder.report().invalidLines, std::vector<uint32_t>{3});
  EXPECT_EQ(builder.report().wordsAdded, 4u);

  DictionaryTable expected;
  for (std::u16string_view w : {u"中国", u"中司", u"中华", u"计算机"}) expected.hm(w, wordTag);
  EXPECT_TRUE(test::sameTables(built, expected));
}

// jieba's dict.txt: `word frequency tag` lines give the same table as their words alone.
TEST(DictionaryBuilder, JiebaLinesGiveTheirWords) {
  const std::string jieba =
      test::u8(u"AT&T 3 nz\n中国 1234 ns\n雪王奶茶 3 nz\n中国 5 n\n你好 世界\n");
  DictionaryTable built;
  DictionaryBuilder builder(built);
  builder.addWordList(jieba, Encoding::Utf8);
  const BuildReport& r = builder.report();
  EXPECT_EQ(r.wordsAdded, 4u);
  EXPECT_EQ(r.repeatedLines, 1u);  // 中国 again, with another frequency
  EXPECT_EQ(r.malformedLines, std::vector<uint32_t>{5});

  DictionaryTable expected;
  for (std::u16string_view w : {u"at&t", u"中国", u"雪王奶茶", u"你好 世界"}) {
    expected.hm(w, wordTag);
  }
  EXPECT_TRUE(test::sameTables(built, expected));
}

}  // namespace
}  // namespace tavrin
