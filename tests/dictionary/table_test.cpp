#include "dictionary/table.h"

#include <gtest/gtest.h>

#include <memory>

#include "dictionary/hash.h"

namespace tavrin {
namespace {

// The table is 6.8 MB; keep it off the stack.
std::unique_ptr<DictionaryTable> emptyTable() {
  return std::make_unique<DictionaryTable>();
}

TEST(DictionaryTable, BlankTextsAreNoEntries) {
  auto t = emptyTable();
  for (std::u16string_view blank : {u"", u"   "}) {
    EXPECT_EQ(t->hm(blank, wordTag), kInsertAdded);
    EXPECT_EQ(t->hmx(blank, wordTag), 0);
  }
  EXPECT_EQ(t->keyNodeCount, 0);
}

TEST(DictionaryTable, InsertsIntoItsBucketAndTrimsOnlySpaces) {
  auto t = emptyTable();
  EXPECT_EQ(t->hm(u"中国", wordTag), kInsertAdded);
  EXPECT_EQ(t->keyNodeCount, 1);
  EXPECT_EQ(t->bucketHeads[259354], 1);
  EXPECT_EQ(t->keyNodes[1].key, 8657175);
  EXPECT_EQ(t->keyNodes[1].next, 0);

  EXPECT_EQ(t->hm(u" 中国 ", wordTag), kInsertPresent);
  EXPECT_EQ(t->keyNodeCount, 1);
  EXPECT_EQ(t->hmx(u"中国", wordTag), 1);
  EXPECT_EQ(t->hmx(u"中国", 4), 0);
  EXPECT_EQ(t->hmx(u"中国\t", wordTag), 0);
}

TEST(DictionaryTable, ChainsBucketMatesInInsertionOrder) {
  auto t = emptyTable();
  t->hm(u"中国", wordTag);
  EXPECT_EQ(t->hm(u"中司", wordTag), kInsertAdded);
  EXPECT_EQ(t->keyNodeCount, 2);
  EXPECT_EQ(t->bucketHeads[259354], 1);
  EXPECT_EQ(t->keyNodes[1].next, 2);
  EXPECT_EQ(t->keyNodes[2].key, 8460572);
  EXPECT_EQ(t->keyNodes[2].next, 0);
  EXPECT_EQ(t->hmx(u"中司", wordTag), 1);
  EXPECT_EQ(t->hmx(u"中国", wordTag), 1);
}

TEST(DictionaryTable, EqualBucketAndKeyAnswerForEachOther) {
  auto t = emptyTable();
  t->hm(u"乎乎住", wordTag);
  EXPECT_EQ(t->hmx(u"低乏乎", wordTag), 1);
}

TEST(DictionaryTable, NonPositiveLinksEndChains) {
  auto t = emptyTable();
  t->bucketHeads[259354] = -5;
  EXPECT_EQ(t->hmx(u"中国", wordTag), 0);
  EXPECT_EQ(t->hm(u"中国", wordTag), kInsertAdded);
  EXPECT_EQ(t->bucketHeads[259354], 1);

  t->keyNodes[1].next = -1;
  EXPECT_EQ(t->hmx(u"中司", wordTag), 0);
  EXPECT_EQ(t->hm(u"中司", wordTag), kInsertAdded);
  EXPECT_EQ(t->keyNodes[1].next, 2);
}

TEST(DictionaryTable, FullTableAddsNothing) {
  auto t = emptyTable();
  t->keyNodeCount = kKeyNodeCapacity;
  EXPECT_EQ(t->hm(u"中国", wordTag), kInsertNoRoom);
  EXPECT_EQ(t->keyNodeCount, kKeyNodeCapacity);
  EXPECT_EQ(t->bucketHeads[259354], 0);
  EXPECT_EQ(t->hmx(u"中国", wordTag), 0);
}

}  // namespace
}  // namespace tavrin
