// The structures built beside the table for fast lookups (prefix hashes, lookup filter, packed
// keys) must answer exactly as m2c, m2d and hmx do.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/files.h"
#include "dictionary/hash.h"
#include "dictionary/packed_keys.h"
#include "dictionary/paths.h"
#include "dictionary/prefix_hashes.h"
#include "dictionary/prefix_hashes_x8.h"
#include "dictionary/table.h"
#include "segmenter/prefix_lookup.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::u8;

// Units whose bytes exercise every part of both hashes: ASCII, Han, high bytes, surrogates, and the
// pair 乎乎住 / 低乏乎 that shares bucket and key.
constexpr std::u16string_view kUnits =
    u"中国人a1\u00FF\uFFFF\u4E4E\u4F4F\u4F4E\u4E4F\U00020000\u0100";

std::u16string randomText(std::mt19937& rng, std::size_t len) {
  std::u16string s;
  for (std::size_t k = 0; k < len; ++k) s += kUnits[rng() % kUnits.size()];
  return s;
}

TEST(PrefixHashes, EqualBucketAndKeyOfEveryPrefix) {
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    const std::u16string text = randomText(rng, rng() % (kMaxHashedPrefix + 1));
    const uint8_t tag = static_cast<uint8_t>(rng());
    PrefixHashes h;
    hashPrefixes(text, tag, h);
    for (std::size_t len = 1; len <= text.size(); ++len) {
      const std::u16string_view prefix = std::u16string_view(text).substr(0, len);
      ASSERT_EQ(h.bucket[len], hashSlot(m2c(prefix), kBucketCount)) << u8(prefix);
      ASSERT_EQ(h.key[len], m2d(prefix) + tag) << u8(prefix);
    }
  }
}

#if defined(TAVRIN_HAVE_X8_HASHES)
// Both run the vector code, so they carry its target; the tests call them only when the CPU has it.
__attribute__((target("avx2"))) void hashX8(const char16_t* units, std::size_t steps, uint8_t tag,
                                            PrefixHashesX8& out) {
  hashPrefixesX8(units, steps, tag, out);
}
__attribute__((target("avx2"))) void bucketsX8(const int32_t* h, uint32_t* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      x8::bucketOf(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(h))));
}

// Every lane and every length against the one-position hashes, texts of every step count.
TEST(PrefixHashesX8, EqualTheHashesOfEachStartPosition) {
  if (!cpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this CPU";
  std::mt19937 rng(13);
  for (int round = 0; round < 5000; ++round) {
    const std::size_t steps = 1 + rng() % kMaxHashedPrefix;
    const std::u16string text = randomText(rng, steps + 7);
    const uint8_t tag = static_cast<uint8_t>(rng());
    PrefixHashesX8 x8;
    hashX8(text.data(), steps, tag, x8);
    for (std::size_t i = 0; i < 8; ++i) {
      PrefixHashes one;
      hashPrefixes(std::u16string_view(text).substr(i, steps), tag, one);
      for (std::size_t len = 1; len <= steps; ++len) {
        ASSERT_EQ(x8.bucket[len][i], one.bucket[len])
            << u8(text) << " lane " << i << " len " << len;
        ASSERT_EQ(x8.key[len][i], one.key[len]) << u8(text) << " lane " << i << " len " << len;
      }
    }
  }
}

// The bucket is taken through a single-precision quotient; every bucket hash a prefix can have
// (below 2^24) must still give exactly hashSlot's answer, the multiples of kBucketCount and their
// neighbours included.
TEST(PrefixHashesX8, BucketOfEveryBucketHashBelow2To24) {
  if (!cpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this CPU";
  int32_t h[8];
  uint32_t bucket[8];
  for (int32_t base = 0; base < (1 << 24); base += 8) {
    for (int32_t i = 0; i < 8; ++i) h[i] = base + i;
    bucketsX8(h, bucket);
    for (int32_t i = 0; i < 8; ++i) {
      if (bucket[i] != hashSlot(h[i], kBucketCount)) FAIL() << "bucket hash " << h[i];
    }
  }
}
#endif

// The fast answer for a text: filter first, then the packed keys.
bool fastHolds(const DictionaryTable& d, std::u16string_view text) {
  PrefixHashes h;
  hashPrefixes(text, wordTag, h);
  const std::size_t n = text.size();
  return d.lookupFilter().mayHold(h.bucket[n], h.key[n]) &&
         d.packedKeys().holds(h.bucket[n], h.key[n]);
}

TEST(FastLookup, AgreesWithHmxOnARandomDictionary) {
  std::mt19937 rng(5);
  DictionaryTable d;
  for (int k = 0; k < 30000; ++k) d.hm(randomText(rng, 1 + rng() % 6), wordTag);
  EXPECT_FALSE(d.fastLookupReady());  // a table made with hm alone has none until asked
  d.buildFastLookup();
  ASSERT_FALSE(d.lookupFilter().empty());
  std::size_t present = 0;
  for (int k = 0; k < 300000; ++k) {
    const std::u16string text = randomText(rng, 1 + rng() % kMaxHashedPrefix);
    const bool expected = d.hmx(text, wordTag) != 0;
    ASSERT_EQ(fastHolds(d, text), expected) << u8(text);
    present += expected;
  }
  EXPECT_GT(present, 10000u);  // many hits were compared, not only misses
  d.hm(u"中国", wordTag);
  EXPECT_TRUE(d.lookupFilter().empty());
  EXPECT_TRUE(d.packedKeys().empty());
}

// The packed keys give each pair's value by its number: in 16 bits while every number fits, in 32
// past that (a number cut to 16 bits would give another pair's value). Each pair has a value of its
// own, so a value taken from the wrong entry or the wrong number shows; the pair visited twice
// keeps the first value.
TEST(PackedKeys, FindGivesTheValueOfEachPairWhateverTheCountOfValues) {
  for (const uint32_t distinct : {uint32_t{3000}, uint32_t{0x10000}, uint32_t{70000}}) {
    SCOPED_TRACE(distinct);
    const uint32_t pairs = distinct + 1000;
    std::vector<double> values(distinct);
    for (uint32_t v = 0; v < distinct; ++v) values[v] = -0.5 * v;
    const auto bucketOf = [](uint32_t id) { return 1 + id * 2654435761u % 500000u; };
    const auto keyOf = [](uint32_t id) { return static_cast<int32_t>(id * 7u); };
    const auto numberOf = [&](uint32_t id) { return (id * 40503u) % distinct; };
    PackedKeys packed;
    packed.build(
        500000,
        [&](auto add) {
          for (uint32_t id = 0; id < pairs; ++id) add(bucketOf(id), keyOf(id), id);
          add(bucketOf(5), keyOf(5), pairs);  // held twice: the first value stays
        },
        values, [&](uint32_t id) { return id < pairs ? numberOf(id) : numberOf(6); });
    ASSERT_TRUE(packed.hasValues());
    for (uint32_t id = 0; id < pairs; ++id) {
      double value = 1;
      ASSERT_TRUE(packed.find(bucketOf(id), keyOf(id), value)) << id;
      ASSERT_EQ(value, values[numberOf(id)]) << id;
    }
    double untouched = 1;
    EXPECT_FALSE(packed.find(bucketOf(3), keyOf(3) + 1, untouched));
    EXPECT_EQ(untouched, 1);
  }
}

// A set of many pairs keeps smaller groups of buckets: it still holds exactly its pairs, also
// beside those of the neighbouring buckets that once shared their group, up to the last bucket.
TEST(PackedKeys, HoldsExactlyItsPairsWhateverTheirCount) {
  constexpr uint32_t kBuckets = 900000;
  for (const uint32_t pairs : {uint32_t{1000}, uint32_t{400000}, uint32_t{1350000}}) {
    SCOPED_TRACE(pairs);
    // Distinct keys, all multiples of 7, so a key + 1 and a pair in another bucket are not held.
    const auto bucketOf = [](uint32_t id) {
      return id == 0 ? kBuckets : 1 + id * 2654435761u % kBuckets;
    };
    const auto keyOf = [](uint32_t id) { return static_cast<int32_t>(id * 7u); };
    PackedKeys packed;
    packed.build(
        kBuckets,
        [&](auto add) {
          for (uint32_t id = 0; id < pairs; ++id) add(bucketOf(id), keyOf(id), id);
        },
        {-1.0, -2.0}, [](uint32_t id) { return id % 2; });
    for (uint32_t id = 0; id < pairs; ++id) {
      const uint32_t b = bucketOf(id);
      const int32_t k = keyOf(id);
      double value = 0;
      ASSERT_TRUE(packed.holds(b, k)) << id;
      ASSERT_TRUE(packed.find(b, k, value)) << id;
      ASSERT_EQ(value, id % 2 == 0 ? -1.0 : -2.0) << id;
      ASSERT_FALSE(packed.holds(b, k + 1)) << id;
      for (const uint32_t other : {b - 1, b + 1, b ^ 1u, b ^ 2u, b ^ 8u}) {
        if (other < 1 || other > kBuckets) continue;
        ASSERT_FALSE(packed.holds(other, k)) << id;
      }
    }
  }
}

// Tables read from files need not have been made by hm: links may point back to earlier nodes, a
// chain may hold keys that no short text has, and nodes may lie on no chain.
TEST(FastLookup, FollowsChainsThatPointBack) {
  DictionaryTable d;
  const uint32_t bucket = hashSlot(m2c(u"中国"), kBucketCount);
  const int32_t key = m2d(u"中国") + wordTag;
  d.keyNodeCount = 4;
  d.bucketHeads[bucket] = 3;
  d.keyNodes[3] = {-7, 1};       // negative key, then back to node 1
  d.keyNodes[1] = {1 << 25, 2};  // a key no text of 13 units has
  d.keyNodes[2] = {key, 0};
  d.keyNodes[4] = {m2d(u"北京") + wordTag, 0};  // on no chain: hmx never finds it
  const uint32_t other = hashSlot(m2c(u"北京"), kBucketCount);
  d.buildFastLookup();
  EXPECT_TRUE(fastHolds(d, u"中国"));
  EXPECT_FALSE(fastHolds(d, u"北京"));
  EXPECT_EQ(d.hmx(u"北京", wordTag), 0);
  EXPECT_FALSE(d.packedKeys().holds(other, m2d(u"北京") + wordTag));
  EXPECT_FALSE(d.packedKeys().holds(bucket, key + 1));
}

// A loaded table has its fast lookup built by the load, ready for any number of threads at once;
// a change drops it until it is built again.
TEST(FastLookup, IsBuiltByTheLoadAndDroppedByAChange) {
  DictionaryTable d;
  loadDictionary(d, defaultDicDir());
  ASSERT_TRUE(d.fastLookupReady());
  std::vector<std::thread> threads;
  std::atomic<int> agreed{0};
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&] { agreed += longestWordPrefix(d, u"中华人民共和国") == 7; });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(agreed, 4);
  ASSERT_EQ(d.hmx(u"鿰鿱鿲鿳", wordTag), 0);
  EXPECT_FALSE(fastHolds(d, u"鿰鿱鿲鿳"));
  d.hm(u"鿰鿱鿲鿳", wordTag);
  EXPECT_FALSE(d.fastLookupReady());
  d.buildFastLookup();
  EXPECT_TRUE(fastHolds(d, u"鿰鿱鿲鿳"));
  d.removeWord(u"中国");
  d.addWord(u"鿴鿵鿶", std::nullopt);
  EXPECT_FALSE(d.fastLookupReady());
  // Loading again into the same table keeps nothing of the changes.
  loadDictionary(d, defaultDicDir());
  ASSERT_TRUE(d.fastLookupReady());
  EXPECT_TRUE(d.extraWords.empty());
  for (std::u16string_view w : {u"中国", u"鿰鿱鿲鿳", u"鿴鿵鿶"}) {
    const bool base = w == u"中国";
    EXPECT_EQ(d.hmx(w, wordTag), base ? 1 : 0) << u8(w);
    EXPECT_EQ(fastHolds(d, w), base) << u8(w);
  }
}

// Words added and removed at run time, on the chains and beside them: hmx and the fast lookup
// agree after each change, and a copy made before the change keeps its words and shares the
// arrays, which the change never writes.
TEST(FastLookup, FollowsWordsAddedAndRemovedAtRunTime) {
  DictionaryTable d;
  for (std::u16string_view w : {u"中国", u"北京", u"人民"}) d.hm(w, wordTag);
  d.buildFastLookup();
  const DictionaryTable before = d;
  struct Step {
    std::u16string_view word;
    bool add;                                                // else remove
    std::vector<std::pair<std::u16string_view, bool>> then;  // word, held afterwards
  };
  const Step steps[] = {
      {u"区块链", true, {{u"区块链", true}, {u"中国", true}}},
      {u"中国", false, {{u"中国", false}, {u"北京", true}, {u"区块链", true}}},
      {u"区块链", false, {{u"区块链", false}, {u"人民", true}}},
      {u"中国", true, {{u"中国", true}}},
      {u"区块链", true, {{u"区块链", true}}},
      {u"不在", false, {{u"不在", false}, {u"北京", true}}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(u8(step.word) + (step.add ? " added" : " removed"));
    if (step.add) {
      d.addWord(step.word, std::nullopt);
    } else {
      d.removeWord(step.word);
    }
    d.buildFastLookup();
    for (const auto& [word, held] : step.then) {
      EXPECT_EQ(d.hmx(word, wordTag), held ? 1 : 0) << u8(word);
      EXPECT_EQ(fastHolds(d, word), held) << u8(word);
    }
  }
  EXPECT_EQ(d.keyNodeCount, 3);  // the chains were never written
  EXPECT_TRUE(d.bucketHeads.sharesMemoryWith(before.bucketHeads));
  EXPECT_TRUE(d.keyNodes.sharesMemoryWith(before.keyNodes));
  EXPECT_EQ(before.hmx(u"中国", wordTag), 1);
  EXPECT_EQ(before.hmx(u"区块链", wordTag), 0);
  EXPECT_TRUE(fastHolds(before, u"中国"));
  EXPECT_FALSE(fastHolds(before, u"区块链"));
}

TEST(FastLookup, AgreesWithHmxOnTheShippedDictionary) {
  DictionaryTable d;
  loadDictionary(d, defaultDicDir());
  ASSERT_TRUE(d.fastLookupReady());
  // Words of the base and of dic.txt, and texts made of common characters, most of them not words.
  for (std::u16string_view w : {u"中国", u"中华人民共和国", u"区块链", u"元宇宙"}) {
    EXPECT_TRUE(fastHolds(d, w)) << u8(w);
  }
  constexpr std::u16string_view kCommon =
      u"的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下"
      u"过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都"
      u"两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重"
      u"新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想"
      u"已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知"
      u"较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处理府研";
  std::mt19937 rng(3);
  std::size_t present = 0;
  for (int k = 0; k < 200000; ++k) {
    std::u16string text;
    for (std::size_t len = 1 + rng() % 4; len > 0; --len) text += kCommon[rng() % kCommon.size()];
    const bool expected = d.hmx(text, wordTag) != 0;
    ASSERT_EQ(fastHolds(d, text), expected) << u8(text);
    present += expected;
  }
  EXPECT_GT(present, 1000u);
}

}  // namespace
}  // namespace tavrin
