/*
 * Pins down how the index stores words, by adding a few and reading its tables directly. A word
 * leads to a bucket, the bucket to a chain of entries, and the matching entry to a chain of
 * postings, one for each addition; the tests check the numbers that link these levels as well as
 * what lookups return. The expected entry and posting numbers follow from the order of additions,
 * so reordering a test's input changes them. The last two tests move the posting counter to its
 * limit and check that a refused addition leaves the index as it was.
 */
#include "index/word_index.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "dictionary/hash.h"
#include "index/word_batch.h"
#include "test_text.h"

namespace tavrin {

// The narrow door the index opens for tests: puts the posting counter at its limit, which real
// additions would need 16 GB to reach.
struct WordIndexTestAccess {
  // Only the counter moves; the posting table keeps its size. Afterwards the count must not be
  // used as a bound for reading postings().
  static void setPostingCount(WordIndex& index, int32_t n) { index.postingCount_ = n; }
};

namespace {

using test::u8;

struct Addition {
  // A view is enough here because the words passed in are literals, which outlive the index.
  std::u16string_view word;
  int32_t pid;
};

struct ExpectedEntry {
  // The entry's number, counted from 1 in order of creation. The three link fields below use 0 for
  // none.
  int32_t index;
  int32_t fingerprint;
  int32_t next;
  int32_t firstPosting;
  int32_t lastPosting;
  int32_t occurrences;
};

std::unique_ptr<WordIndex> indexOf(std::initializer_list<Addition> additions) {
  auto index = std::make_unique<WordIndex>();
  for (const auto& a : additions) index->whm(a.word, a.pid);
  return index;
}

std::vector<int32_t> pidsOf(const WordIndex& index, int32_t entry) {
  std::vector<int32_t> pids;
  // Walks the entry's chain, so a wrong next link shows up here as missing, extra or misplaced
  // pids.
  for (int32_t pid : index.postingsOf(entry)) pids.push_back(pid);
  return pids;
}

void expectEntry(const WordIndex& index, const ExpectedEntry& want) {
  SCOPED_TRACE("entry " + std::to_string(want.index));
  // Keeps the read below inside the entries in use; on failure only this helper returns.
  ASSERT_LE(want.index, index.wordEntryCount());
  const WordEntry& e = index.wordEntries()[want.index];
  EXPECT_EQ(e.fingerprint, want.fingerprint);
  EXPECT_EQ(e.next, want.next);
  EXPECT_EQ(e.firstPosting, want.firstPosting);
  EXPECT_EQ(e.lastPosting, want.lastPosting);
  EXPECT_EQ(e.occurrences, want.occurrences);
}

void expectPostings(const WordIndex& index, const std::vector<Posting>& want) {
  ASSERT_EQ(index.postingCount(), static_cast<int32_t>(want.size()));
  for (std::size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("posting " + std::to_string(i + 1));
    // want[i] describes posting i + 1, and its next is a posting number too, not a position in
    // want.
    EXPECT_EQ(index.postings()[i + 1].pid, want[i].pid);
    EXPECT_EQ(index.postings()[i + 1].next, want[i].next);
  }
}

TEST(WordIndex, RepeatedWordGrowsOnePostingChain) {
  // The third word is trimmed and joins the same entry. Its pid 7 comes after 9 and repeats the
  // first: the chain keeps the order of additions and neither sorts nor merges pids.
  auto index = indexOf({{u"中国", 7}, {u"中国", 9}, {u" 中国 ", 7}});
  EXPECT_EQ(index->wordEntryCount(), 1);
  // A bucket holds the number of the first entry in its chain.
  EXPECT_EQ(index->wordBuckets()[959354], 1);
  EXPECT_EQ(index->wordEntries()[1].hash, 2959353);
  expectEntry(*index, {1, 8657172, 0, 1, 3, 3});
  expectPostings(*index, {{7, 2}, {9, 3}, {7, 0}});
  EXPECT_EQ(index->find(u"中国"), 1);
  EXPECT_EQ(pidsOf(*index, 1), (std::vector<int32_t>{7, 9, 7}));
}

TEST(WordIndex, BlankWordsChangeNothing) {
  auto index = indexOf({{u"中国", 7}});
  for (std::u16string_view blank : {u"", u" ", u"   "}) {
    SCOPED_TRACE("\"" + u8(blank) + "\"");
    EXPECT_EQ(index->whm(blank, 3), 0);
    EXPECT_EQ(index->find(blank), 0);
  }
  EXPECT_EQ(index->wordEntryCount(), 1);
  expectPostings(*index, {{7, 0}});
  // Only U+0020 is trimmed: a tab or an ideographic space makes a word of its own.
  index->whm(u"\t", 1);
  index->whm(u"\u3000中国", 2);
  EXPECT_EQ(index->wordEntryCount(), 3);
}

TEST(WordIndex, BucketMatesChainInOrderOfFirstAddition) {
  ASSERT_EQ(m2c(u"一丁"), 9981);
  ASSERT_EQ(m2c(u"一伀"), 9981);
  auto index = indexOf({{u"一丁", 1}, {u"一伀", 2}, {u"一丁", 3}});
  EXPECT_EQ(index->wordBuckets()[9982], 1);
  // Two separate chains meet in this entry: next leads to the other word, entry 2, while its own
  // postings run from 1 to 3 and step over posting 2.
  expectEntry(*index, {1, 11606160, 2, 1, 3, 2});
  expectEntry(*index, {2, 11540625, 0, 2, 2, 1});
  expectPostings(*index, {{1, 3}, {2, 0}, {3, 0}});
  EXPECT_EQ(index->find(u"一丁"), 1);
  EXPECT_EQ(index->find(u"一伀"), 2);
  EXPECT_EQ(pidsOf(*index, 1), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(pidsOf(*index, 2), (std::vector<int32_t>{2}));

  // A third word of the bucket joins behind the second, not at the head.
  constexpr std::u16string_view third = u"\u4B00\uD5F3";
  ASSERT_EQ(m2c(third), 9981);
  index->whm(third, 4);
  EXPECT_EQ(index->wordBuckets()[9982], 1);
  EXPECT_EQ(index->wordEntries()[1].next, 2);
  EXPECT_EQ(index->wordEntries()[2].next, 3);
  EXPECT_EQ(index->find(third), 3);
}

TEST(WordIndex, SameBucketAndFingerprintShareOneEntry) {
  auto index = indexOf({{u"乎乎住", 4}, {u"低乏乎", 5}});
  EXPECT_EQ(index->wordEntryCount(), 1);
  EXPECT_EQ(index->wordBuckets()[132], 1);
  expectEntry(*index, {1, 16727749, 0, 1, 2, 2});
  expectPostings(*index, {{4, 2}, {5, 0}});
  // Different words that agree in both bucket and fingerprint cannot be told apart, so either one
  // finds the postings of both.
  EXPECT_EQ(index->find(u"低乏乎"), 1);
  EXPECT_EQ(index->find(u"乎乎住"), 1);
}

TEST(WordIndex, InterleavedWordsKeepTheirOwnChains) {
  // Postings of different words interleave in the table but each chain visits only its own,
  // also across the growth of the tables.
  auto index = std::make_unique<WordIndex>();
  const std::u16string_view words[] = {u"北京", u"上海", u"天津"};
  // Pid 1 adds words[1], so entry numbers do not follow the order of the array; the loop below has
  // to ask find() for them.
  for (int32_t pid = 1; pid <= 3000; ++pid) index->whm(words[pid % 3], pid);
  EXPECT_EQ(index->wordEntryCount(), 3);
  EXPECT_EQ(index->postingCount(), 3000);
  for (int w = 0; w < 3; ++w) {
    SCOPED_TRACE(u8(words[w]));
    const int32_t e = index->find(words[w]);
    ASSERT_GT(e, 0);
    EXPECT_EQ(index->wordEntries()[e].occurrences, 1000);
    std::vector<int32_t> want;
    for (int32_t pid = 1; pid <= 3000; ++pid) {
      if (pid % 3 == w) want.push_back(pid);
    }
    EXPECT_EQ(pidsOf(*index, e), want);
  }
}

TEST(WordIndex, UnknownWordsFindNothing) {
  auto index = indexOf({{u"一丁", 1}});
  EXPECT_EQ(index->find(u"一伀"), 0);  // same bucket, other fingerprint
  EXPECT_EQ(index->find(u"中国"), 0);  // empty bucket
  // 0 is what find() returns for a miss, and it can be passed on to postingsOf(), which yields
  // nothing.
  EXPECT_TRUE(pidsOf(*index, 0).empty());
}

TEST(WordIndex, FullIndexRefusesAdditionsAndStaysUnchanged) {
  auto index = indexOf({{u"中国", 7}, {u"一丁", 1}});
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  WordIndexTestAccess::setPostingCount(*index, kMax);
  // Copies taken after the counter was moved, so that they stay fixed while the refused calls run.
  const std::vector<WordEntry> entriesBefore = index->wordEntries();
  const std::vector<Posting> postingsBefore = index->postings();

  const std::u16string_view refused[] = {u"中国", u"一伀", u"北京"};  // found, bucket mate, new
  for (auto word : refused) {
    SCOPED_TRACE(u8(word));
    EXPECT_THROW(index->whm(word, 8), IndexFullError);
  }
  EXPECT_THROW(index->wdm(1, 8), IndexFullError);
  EXPECT_EQ(index->whm(u"  ", 8), 0);  // blank: nothing to add, so nothing to refuse

  EXPECT_EQ(index->postingCount(), kMax);
  EXPECT_EQ(index->wordEntryCount(), 2);
  // The refused bucket mate would have hung behind entry 1, so a link set before the check for
  // room would show up in next below.
  EXPECT_EQ(index->find(u"一伀"), 0);
  EXPECT_EQ(index->find(u"北京"), 0);
  ASSERT_EQ(index->wordEntries().size(), entriesBefore.size());
  ASSERT_EQ(index->postings().size(), postingsBefore.size());
  for (std::size_t i = 1; i < entriesBefore.size(); ++i) {
    EXPECT_EQ(index->wordEntries()[i].next, entriesBefore[i].next);
    EXPECT_EQ(index->wordEntries()[i].lastPosting, entriesBefore[i].lastPosting);
    EXPECT_EQ(index->wordEntries()[i].occurrences, entriesBefore[i].occurrences);
  }
  for (std::size_t i = 1; i < postingsBefore.size(); ++i) {
    EXPECT_EQ(index->postings()[i].next, postingsBefore[i].next);
  }
}

// A batch is added whole or not at all: one that would pass the last posting or the last pid is
// refused before the index changes.
TEST(WordIndex, BatchThatDoesNotFitIsRefusedWhole) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  // Two postings, the last for relative document 3. The refusals below are worked out from these
  // two numbers, and the one batch serves them all.
  WordBatch batch;
  batch.add(WordIndex::keyOf(u"中国"), 0);
  batch.add(WordIndex::keyOf(u"北京"), 3);
  struct Refusal {
    const char* what;
    int32_t postingsBefore;
    int32_t firstPid;
  };
  // In turn: kMax - 1 postings plus 2 is one past kMax; first pid kMax - 2 plus document 3 is one
  // past kMax; and a first pid may not be negative. The 2 is the count the index already has.
  const Refusal refusals[] = {
      {"one posting too many", kMax - 1, 1},
      {"the last document past the last pid", 2, kMax - 2},
      {"a negative first pid", 2, -1},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    auto index = indexOf({{u"中国", 7}, {u"一丁", 1}});
    WordIndexTestAccess::setPostingCount(*index, r.postingsBefore);
    EXPECT_THROW(index->addBatch(batch, r.firstPid), IndexFullError);
    EXPECT_EQ(index->postingCount(), r.postingsBefore);
    EXPECT_EQ(index->wordEntryCount(), 2);
    EXPECT_EQ(index->find(u"北京"), 0);
    // The fingerprint is read from the entry itself, so this checks the links and the count only.
    expectEntry(*index, {1, index->wordEntries()[1].fingerprint, 0, 1, 1, 1});
    EXPECT_EQ(index->postings()[1].next, 0);
  }
  // The same batch fits exactly below the limits.
  auto index = indexOf({{u"中国", 7}});
  // Document 3 lands on kMax itself, the highest pid that is accepted.
  index->addBatch(batch, kMax - 3);
  EXPECT_EQ(pidsOf(*index, 1), (std::vector<int32_t>{7, kMax - 3}));
  EXPECT_EQ(pidsOf(*index, index->find(u"北京")), (std::vector<int32_t>{kMax}));
}

}  // namespace
}  // namespace tavrin
