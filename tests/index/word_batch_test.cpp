#include "index/word_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/hash.h"
#include "index/word_index.h"
#include "test_text.h"

namespace tavrin {
namespace {

struct Addition {
  std::u16string word;
  int32_t pid;
};

// A run of additions cut into batches before the given additions (indexes into the run).
struct BatchCase {
  const char* name;
  std::vector<Addition> additions;
  // They must ascend and not pass the number of additions. A 0, a repeated cut or a cut at the
  // very end makes an empty batch.
  std::vector<std::size_t> cuts;
};

// Every table of the two indexes, element by element.
void expectSameIndex(const WordIndex& got, const WordIndex& want) {
  // The counts are compared first because the loops below run to the counts of want and index both
  // tables. A failed ASSERT leaves only this function, not the test that called it.
  ASSERT_EQ(got.wordEntryCount(), want.wordEntryCount());
  ASSERT_EQ(got.postingCount(), want.postingCount());
  EXPECT_TRUE(got.wordBuckets() == want.wordBuckets());
  // Entries and postings are numbered from 1, as 0 in a link ends a chain, so element 0 is not
  // compared.
  for (int32_t e = 1; e <= want.wordEntryCount(); ++e) {
    SCOPED_TRACE("entry " + std::to_string(e));
    const WordEntry& g = got.wordEntries()[e];
    const WordEntry& w = want.wordEntries()[e];
    EXPECT_EQ(g.hash, w.hash);
    EXPECT_EQ(g.fingerprint, w.fingerprint);
    EXPECT_EQ(g.next, w.next);
    EXPECT_EQ(g.firstPosting, w.firstPosting);
    EXPECT_EQ(g.lastPosting, w.lastPosting);
    EXPECT_EQ(g.occurrences, w.occurrences);
  }
  for (int32_t p = 1; p <= want.postingCount(); ++p) {
    SCOPED_TRACE("posting " + std::to_string(p));
    EXPECT_EQ(got.postings()[p].pid, want.postings()[p].pid);
    EXPECT_EQ(got.postings()[p].next, want.postings()[p].next);
  }
}

// Adds the case's batches through one WordBatch, cleared between them, each batch's pids made
// relative to its smallest.
void addInBatches(WordIndex& index, WordBatch& batch, const BatchCase& c) {
  std::vector<std::size_t> bounds = c.cuts;
  bounds.push_back(c.additions.size());
  std::size_t from = 0;
  for (std::size_t to : bounds) {
    // An empty range has no smallest pid: min_element would return its end, which must not be
    // read. The batch then goes in with 1.
    int32_t first = 1;
    if (to > from) {
      first = std::min_element(c.additions.begin() + from, c.additions.begin() + to,
                               [](const Addition& a, const Addition& b) { return a.pid < b.pid; })
                  ->pid;
    }
    batch.clear();
    for (std::size_t k = from; k < to; ++k) {
      // In the first case, cut at 2 and 4, pids 7 and 9 become 0 and 2 with first 7, then 9 and 12
      // become 0 and 3 with first 9.
      batch.add(WordIndex::keyOf(c.additions[k].word), c.additions[k].pid - first);
    }
    index.addBatch(batch, first);
    from = to;
  }
}

std::vector<Addition> manyWords(int distinct, int rounds) {
  // Distinct words enough to grow the batch's table, each coming back in later rounds.
  std::vector<Addition> out;
  int32_t pid = 1;
  for (int r = 0; r < rounds; ++r) {
    for (int w = 0; w < distinct; ++w) {
      // Over three rounds each word is left out once and added twice, so 12000 words give 24000
      // additions, enough to lie beyond the last cut at 20001.
      if ((w + r) % 3 == 0) continue;
      // 7919 shares no factor with 12000, so different w give different numbers, in scattered
      // order.
      out.push_back({u"词" + test::u16(std::to_string(w * 7919 % distinct)), pid});
      if (w % 5 == 0) ++pid;
    }
  }
  return out;
}

TEST(WordBatch, BatchesLeaveTheIndexThatAddingEachKeyLeaves) {
  ASSERT_EQ(m2c(u"一丁"), m2c(u"一伀"));  // bucket mates with other fingerprints
  constexpr char16_t kThirdMate[] = u"\u4B00\uD5F3";
  const std::vector<BatchCase> cases = {
      {"a word repeated within and across batches",
       {{u"中国", 7}, {u"中国", 9}, {u" 中国 ", 9}, {u"中国", 12}, {u"北京", 12}, {u"中国", 13}},
       {2, 4}},
      {"bucket mates met first in different batches and in one",
       {{u"一丁", 1}, {u"一伀", 1}, {u"一丁", 2}, {kThirdMate, 3}, {u"一伀", 3}, {u"一丁", 4}},
       {1, 3}},
      {"bucket mates new to the index in one batch, in order of first addition",
       {{u"北京", 1}, {u"一伀", 2}, {u"一丁", 2}, {u"一伀", 3}, {kThirdMate, 3}},
       {1}},
      {"same bucket and fingerprint share one entry",
       {{u"乎乎住", 4}, {u"低乏乎", 5}, {u"乎乎住", 6}},
       {}},
      {"blank words and empty batches add nothing",
       {{u"", 1}, {u"中国", 1}, {u"   ", 2}, {u"中国", 3}, {u" ", 3}},
       {0, 0, 2, 3, 5}},
      {"thousands of distinct words, batches large and small",
       manyWords(12000, 3),
       {1, 9, 5000, 5003, 20000, 20001}},
  };
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto want = std::make_unique<WordIndex>();
    for (const Addition& a : c.additions) want->whm(a.word, a.pid);
    auto got = std::make_unique<WordIndex>();
    WordBatch batch;
    addInBatches(*got, batch, c);
    expectSameIndex(*got, *want);
  }
}

TEST(WordBatch, GroupsAdditionsByWordInOrderOfFirstAddition) {
  WordBatch batch;
  EXPECT_EQ(batch.lastDocument(), -1);
  const Addition additions[] = {{u"上海", 0}, {u"北京", 0}, {u"上海", 2}, {u"", 3}, {u"北京", 1}};
  for (const Addition& a : additions) batch.add(WordIndex::keyOf(a.word), a.pid);
  ASSERT_EQ(batch.words().size(), 2u);
  EXPECT_EQ(batch.words()[0].key.fingerprint, WordIndex::keyOf(u"上海").fingerprint);
  EXPECT_EQ(batch.words()[0].firstPosting, 1);
  EXPECT_EQ(batch.words()[0].lastPosting, 3);
  EXPECT_EQ(batch.words()[0].occurrences, 2);
  EXPECT_EQ(batch.words()[1].firstPosting, 2);
  EXPECT_EQ(batch.words()[1].lastPosting, 4);
  ASSERT_EQ(batch.postings().size(), 4u);  // the blank word took none
  // Links count postings from 1 but the vector counts from 0: the first posting's next of 3 means
  // element 2, the second addition of the same word.
  const Posting want[] = {{0, 3}, {0, 4}, {2, 0}, {1, 0}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(batch.postings()[i].pid, want[i].pid) << i;
    EXPECT_EQ(batch.postings()[i].next, want[i].next) << i;
  }
  // This is the greatest pid added, not the latest, which was 1. The blank word's 3 leaves no
  // trace.
  EXPECT_EQ(batch.lastDocument(), 2);

  batch.clear();
  EXPECT_TRUE(batch.words().empty());
  EXPECT_TRUE(batch.postings().empty());
  EXPECT_EQ(batch.lastDocument(), -1);
  batch.add(WordIndex::keyOf(u"北京"), 5);  // a word of the cleared batch is new again
  ASSERT_EQ(batch.words().size(), 1u);
  EXPECT_EQ(batch.words()[0].occurrences, 1);
}

// A batch cleared after words whose slots collide (hundreds of words in the batch's table, so that
// many share a probe run), then given the same words again: each is a new word of the new batch,
// in its new order, whichever way clear() empties the table (slot by slot for a few words, whole
// for many).
TEST(WordBatch, ClearedAfterCollidingWordsTheSameWordsAreNewAgain) {
  for (const int distinct : {900, 2000}) {
    SCOPED_TRACE(distinct);
    std::vector<std::u16string> words;
    for (int w = 0; w < distinct; ++w) words.push_back(u"词" + test::u16(std::to_string(w)));
    WordBatch batch;
    for (const std::u16string& w : words) batch.add(WordIndex::keyOf(w), 0);
    ASSERT_EQ(batch.words().size(), words.size());
    batch.clear();
    for (auto w = words.rbegin(); w != words.rend(); ++w) batch.add(WordIndex::keyOf(*w), 1);
    ASSERT_EQ(batch.words().size(), words.size());
    ASSERT_EQ(batch.postings().size(), words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
      const BatchWord& got = batch.words()[k];
      const WordIndex::Key want = WordIndex::keyOf(words[words.size() - 1 - k]);
      EXPECT_EQ(got.key.bucket, want.bucket) << k;
      EXPECT_EQ(got.key.fingerprint, want.fingerprint) << k;
      EXPECT_EQ(got.occurrences, 1) << k;
      EXPECT_EQ(got.firstPosting, static_cast<int32_t>(k + 1)) << k;
    }
  }
}

}  // namespace
}  // namespace tavrin
