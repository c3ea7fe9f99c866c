/*
 * Checks the dictionary's hashed word table, where hm inserts a word under a tag and hmx answers 1
 * or 0. Each test starts from a fresh table. Several also read or overwrite bucketHeads and
 * keyNodes directly, so they depend on the exact bucket and key of their words.
 */
#include "dictionary/table.h"

#include <gtest/gtest.h>

#include <memory>

#include "dictionary/hash.h"

namespace tavrin {
namespace {

TEST(DictionaryTable, BlankTextsAreNoEntries) {
  DictionaryTable t;
  for (std::u16string_view blank : {u"", u"   "}) {
    EXPECT_EQ(t.hm(blank, wordTag), kInsertAdded);
    EXPECT_EQ(t.hmx(blank, wordTag), 0);
  }
  EXPECT_EQ(t.keyNodeCount, 0);
}

TEST(DictionaryTable, InsertsIntoItsBucketAndTrimsOnlySpaces) {
  DictionaryTable t;
  EXPECT_EQ(t.hm(u"中国", wordTag), kInsertAdded);
  EXPECT_EQ(t.keyNodeCount, 1);
  // Nodes are numbered from 1, since a head or next of 0 means no node.
  EXPECT_EQ(t.bucketHeads[259354], 1);
  EXPECT_EQ(t.keyNodes[1].key, 8657175);
  EXPECT_EQ(t.keyNodes[1].next, 0);

  EXPECT_EQ(t.hm(u" 中国 ", wordTag), kInsertPresent);
  EXPECT_EQ(t.keyNodeCount, 1);
  EXPECT_EQ(t.hmx(u"中国", wordTag), 1);
  EXPECT_EQ(t.hmx(u"中国", 4), 0);
  EXPECT_EQ(t.hmx(u"中国\t", wordTag), 0);
}

TEST(DictionaryTable, ChainsBucketMatesInInsertionOrder) {
  DictionaryTable t;
  t.hm(u"中国", wordTag);
  EXPECT_EQ(t.hm(u"中司", wordTag), kInsertAdded);
  EXPECT_EQ(t.keyNodeCount, 2);
  EXPECT_EQ(t.bucketHeads[259354], 1);
  EXPECT_EQ(t.keyNodes[1].next, 2);
  EXPECT_EQ(t.keyNodes[2].key, 8460572);
  EXPECT_EQ(t.keyNodes[2].next, 0);
  EXPECT_EQ(t.hmx(u"中司", wordTag), 1);
  EXPECT_EQ(t.hmx(u"中国", wordTag), 1);
}

// A lookup compares bucket and key, not the text, so a word never inserted can be found.
TEST(DictionaryTable, EqualBucketAndKeyAnswerForEachOther) {
  DictionaryTable t;
  t.hm(u"乎乎住", wordTag);
  EXPECT_EQ(t.hmx(u"低乏乎", wordTag), 1);
}

TEST(DictionaryTable, NonPositiveLinksEndChains) {
  DictionaryTable t;
  // A head of -5 reads as an empty bucket, and the insert replaces it with node 1.
  t.bucketHeads[259354] = -5;
  EXPECT_EQ(t.hmx(u"中国", wordTag), 0);
  EXPECT_EQ(t.hm(u"中国", wordTag), kInsertAdded);
  EXPECT_EQ(t.bucketHeads[259354], 1);

  t.keyNodes[1].next = -1;
  EXPECT_EQ(t.hmx(u"中司", wordTag), 0);
  EXPECT_EQ(t.hm(u"中司", wordTag), kInsertAdded);
  EXPECT_EQ(t.keyNodes[1].next, 2);
}

TEST(DictionaryTable, FullTableAddsNothing) {
  DictionaryTable t;
  // The count alone makes the table full; the bucket head must then stay 0, as no node was filled.
  t.keyNodeCount = kKeyNodeCapacity;
  EXPECT_EQ(t.hm(u"中国", wordTag), kInsertNoRoom);
  EXPECT_EQ(t.keyNodeCount, kKeyNodeCapacity);
  EXPECT_EQ(t.bucketHeads[259354], 0);
  EXPECT_EQ(t.hmx(u"中国", wordTag), 0);
}

}  // namespace
}  // namespace tavrin
