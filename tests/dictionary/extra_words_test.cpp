// Words beside the chains added a whole list at a time: the same table as adding them one by one,
// whatever the list repeats, and every pair found in the hash however its slots crowd.
#include "dictionary/extra_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "dictionary/table.h"

namespace tavrin {
namespace {

using Listed = DictionaryTable::ListedPair;

// Three words on the chains with frequencies, one of them removed, and one word beside them.
DictionaryTable smallTable() {
  DictionaryTable t;
  for (std::u16string_view w : {u"中国", u"北京", u"人民"}) t.hm(w, wordTag);
  t.frequencies.assign(4, 0);
  t.frequencies[1] = 500;
  t.frequencies[2] = 300;
  t.frequencies[3] = 200;
  t.frequencyTotal = 1000;
  t.buildFastLookup();
  t.removeWord(u"北京");
  t.addPair({7, 70}, 40);
  return t;
}

TEST(DictionaryTable, AddPairsEndsAsAddPairOneByOne) {
  const auto chain = [](std::u16string_view w) { return DictionaryTable::pairOf(w); };
  const std::vector<std::vector<Listed>> lists = {
      {},
      // new words, one listed twice with a frequency each time, one with it only the second time
      {{{5, 1}, 10}, {{9, 2}, std::nullopt}, {{5, 1}, 20}, {{9, 2}, 30}, {{11, 3}, std::nullopt}},
      // several words of one bucket in no order of their keys, repeated
      {{{5, 9}, 1}, {{5, 2}, std::nullopt}, {{5, 9}, std::nullopt}, {{5, 4}, 4}, {{5, 2}, 6}},
      // words of the chains: one given a frequency, the removed one found again, the last
      // frequency kept; and the word beside the chains given a new one, then none
      {{chain(u"中国"), 7},
       {chain(u"北京"), std::nullopt},
       {chain(u"人民"), 8},
       {chain(u"人民"), 9},
       {{7, 70}, 41},
       {{7, 70}, std::nullopt}},
      // the removed word given a frequency; a word both new and on the list with the chains'
      {{chain(u"北京"), 2}, {{12, 5}, std::nullopt}, {chain(u"中国"), std::nullopt}},
  };
  // Every pair any list names, and one none does.
  std::vector<DictionaryTable::WordPair> asked = {{5, 1}, {9, 2},  {11, 3}, {5, 9},  {5, 2},
                                                  {5, 4}, {7, 70}, {12, 5}, {13, 13}};
  for (std::size_t l = 0; l < lists.size(); ++l) {
    SCOPED_TRACE("list " + std::to_string(l));
    DictionaryTable oneByOne = smallTable();
    for (const Listed& p : lists[l]) oneByOne.addPair(p.pair, p.frequency);
    DictionaryTable together = smallTable();
    together.addPairs(lists[l]);

    EXPECT_EQ(together.frequencyTotal, oneByOne.frequencyTotal);
    EXPECT_EQ(together.frequencies, oneByOne.frequencies);
    EXPECT_EQ(together.removedNodes, oneByOne.removedNodes);
    EXPECT_EQ(together.extraWords.size(), oneByOne.extraWords.size());
    for (const DictionaryTable::WordPair p : asked) {
      SCOPED_TRACE(std::to_string(p.bucket) + "/" + std::to_string(p.key));
      const std::size_t a = together.extraWords.find(p.bucket, p.key);
      const std::size_t b = oneByOne.extraWords.find(p.bucket, p.key);
      ASSERT_EQ(a == ExtraWords::kNone, b == ExtraWords::kNone);
      if (a != ExtraWords::kNone) {
        EXPECT_EQ(together.extraWords[a].frequency, oneByOne.extraWords[b].frequency);
      }
    }
    for (std::u16string_view w : {u"中国", u"北京", u"人民"}) {
      EXPECT_EQ(together.hmx(w, wordTag), oneByOne.hmx(w, wordTag));
    }
  }
}

// A long list cut into pieces and settled in ranges of buckets on several threads ends as the same
// list settled on one: the words of the chains given frequencies, the word beside them, new words
// listed several times in different pieces, in every range of the buckets.
TEST(DictionaryTable, AddPairsInRangesEndsAsInOne) {
  DictionaryTable base;
  for (std::u16string_view w : {u"中国", u"北京", u"人民"}) base.hm(w, wordTag);
  base.frequencies.assign(4, 100);
  base.frequencyTotal = 300;
  base.addPair({450000, 70}, 40);
  base.buildFastLookup();

  std::vector<Listed> list;
  for (uint32_t i = 0; i < 3000; ++i) {
    // buckets over the whole table, a few keys each, every pair listed about three times
    const uint32_t bucket = 1 + (i % 1000) * 7919 % static_cast<uint32_t>(kBucketCount);
    const auto key = static_cast<int32_t>(i % 7);
    list.push_back({{bucket, key}, i % 4 == 0 ? std::nullopt : std::optional<uint32_t>(i)});
  }
  for (std::u16string_view w : {u"中国", u"人民"}) list.push_back({DictionaryTable::pairOf(w), 9});
  list.push_back({{450000, 70}, 41});
  list.push_back({{450000, 70}, std::nullopt});
  list.push_back({{kBucketCount, 1}, std::nullopt});

  DictionaryTable inOne = base;
  inOne.addPairs(list);
  for (std::size_t tasks = 1; tasks <= 9; ++tasks) {
    for (std::size_t pieceCount : {std::size_t{1}, std::size_t{4}}) {
      SCOPED_TRACE(std::to_string(tasks) + " ranges, " + std::to_string(pieceCount) + " pieces");
      std::vector<std::vector<Listed>> pieces(pieceCount);
      for (std::size_t i = 0; i < list.size(); ++i) {
        pieces[i * pieceCount / list.size()].push_back(list[i]);
      }
      DictionaryTable inRanges = base;
      inRanges.addPairs(std::move(pieces), tasks);
      EXPECT_EQ(inRanges.frequencyTotal, inOne.frequencyTotal);
      EXPECT_EQ(inRanges.frequencies, inOne.frequencies);
      ASSERT_EQ(inRanges.extraWords.size(), inOne.extraWords.size());
      // the same entries in the same order
      for (std::size_t e = 0; e < inOne.extraWords.size(); ++e) {
        EXPECT_EQ(inRanges.extraWords[e].bucket, inOne.extraWords[e].bucket);
        EXPECT_EQ(inRanges.extraWords[e].key, inOne.extraWords[e].key);
        EXPECT_EQ(inRanges.extraWords[e].frequency, inOne.extraWords[e].frequency);
        EXPECT_EQ(inRanges.extraWords.find(inOne.extraWords[e].bucket, inOne.extraWords[e].key), e);
      }
    }
  }
  EXPECT_EQ(inOne.frequencies[1], 9u);
  EXPECT_EQ(inOne.frequencies[2], 100u);
  EXPECT_EQ(inOne.extraWords[inOne.extraWords.find(450000, 70)].frequency, 41u);
}

// The slot of a pair in a hash of 64 slots, as ExtraWords places it: the fixture below wants pairs
// that all belong at the end of the table, so that most wrap round to its start.
std::size_t slotOf64(uint32_t bucket, int32_t key) {
  const uint64_t h =
      ((uint64_t{bucket} << 32) | static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 32) & 63;
}

TEST(ExtraWords, AppendedPairsAreFoundWhereverTheirSlotsLie) {
  std::vector<ExtraWords::Entry> crowded;  // 20 pairs for 64 slots, all at home in the last four
  for (int32_t key = 1; crowded.size() < 20; ++key) {
    if (slotOf64(3, key) >= 60) crowded.push_back({3, key, static_cast<uint32_t>(key)});
  }
  std::vector<ExtraWords::Entry> spread;
  for (uint32_t i = 0; i < 5000; ++i) spread.push_back({1 + i % 97, static_cast<int32_t>(i), i});

  for (const auto* fresh : {&crowded, &spread}) {
    SCOPED_TRACE(fresh->size());
    ExtraWords words;
    words.add(99, -5, 1);  // one there before
    words.appendNew(*fresh);
    ASSERT_EQ(words.size(), fresh->size() + 1);
    EXPECT_EQ(words.find(99, -5), 0u);
    for (const ExtraWords::Entry& e : *fresh) {
      const std::size_t at = words.find(e.bucket, e.key);
      ASSERT_NE(at, ExtraWords::kNone) << e.bucket << "/" << e.key;
      EXPECT_EQ(words[at].frequency, e.frequency);
    }
    EXPECT_EQ(words.find(3, 0), ExtraWords::kNone);
    EXPECT_EQ(words.find(98, 1), ExtraWords::kNone);
    // add() still finds them, and places a new pair beside them
    bool added = true;
    words.add(fresh->back().bucket, fresh->back().key, 0, &added);
    EXPECT_FALSE(added);
    words.add(98, 1, 5, &added);
    EXPECT_TRUE(added);
    EXPECT_NE(words.find(98, 1), ExtraWords::kNone);
  }
}

}  // namespace
}  // namespace tavrin
