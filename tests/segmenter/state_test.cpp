#include "segmenter/state.h"

#include <gtest/gtest.h>

#include <string>

#include "dictionary/hash.h"
#include "segmenter_fixtures.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::results;
using test::runs;
using test::Strings;
using test::u8;

// A distinct string for every number: its decimal digits, shifted into the Han block.
std::u16string distinct(std::size_t k) {
  std::u16string s;
  do {
    s.push_back(static_cast<char16_t>(u'一' + k % 10));
    k /= 10;
  } while (k != 0);
  return s;
}

struct RecordCase {
  std::vector<std::u16string_view> offered;
  Strings recorded;
};

TEST(SegmentState, RecordsEveryDistinctStringOnce) {
  // "fv"/"aad" would share a slot in a 9,000-slot table keyed by the bucket hash, and "中大"/"中活"
  // share the bucket hash itself; the seen set compares texts, so different strings must all be
  // recorded.
  ASSERT_EQ(hashSlot(m2c(u"fv"), 9000), hashSlot(m2c(u"aad"), 9000));
  ASSERT_EQ(m2c(u"中大"), m2c(u"中活"));
  const RecordCase cases[] = {
      {{u"fv", u"aad"}, {u"fv", u"aad"}},
      {{u"中大", u"中活"}, {u"中大", u"中活"}},
      {{u"中国", u"中国"}, {u"中国"}},
      {{u"乎乎住", u"低乏乎", u"乎乎住"}, {u"乎乎住", u"低乏乎"}},
      {{u"a", u"ab", u"a", u"ba", u"ab"}, {u"a", u"ab", u"ba"}},
      {{u"", u""}, {u""}},
      {{}, {}},
  };
  SegmentState state;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered.empty() ? "(none)" : u8(c.offered.front()));
    state.reset();
    for (std::u16string_view s : c.offered) {
      const std::size_t before = state.resultCount();
      const bool recorded = state.recordResult(s);
      EXPECT_EQ(recorded, state.resultCount() == before + 1);
    }
    EXPECT_EQ(results(state), c.recorded);
  }
}

// Short strings are hashed and compared through loads from their two ends, which overlap for most
// lengths: a difference in any one unit, at every length around the load widths, must still make
// a new string, and an equal copy elsewhere in memory must not.
TEST(SegmentState, TellsApartStringsThatDifferInOneUnit) {
  SegmentState state;
  for (std::size_t n = 1; n <= 18; ++n) {
    SCOPED_TRACE(n);
    const std::u16string base(n, u'中');
    std::vector<std::u16string> variants{base};
    for (std::size_t i = 0; i < n; ++i) {
      variants.push_back(base);
      variants.back()[i] = u'国';
    }
    state.reset();
    for (const std::u16string& v : variants) EXPECT_TRUE(state.recordResult(v));
    for (const std::u16string& v : variants) EXPECT_FALSE(state.recordResult(std::u16string(v)));
    EXPECT_EQ(state.resultCount(), n + 1);
  }
}

TEST(SegmentState, ResetForgetsEverything) {
  SegmentState state;
  state.recordResult(u"中国");
  state.queueRun(u"中国人");
  state.switchPhase();
  state.recordResult(u"北京");
  state.reset();
  EXPECT_EQ(state.resultCount(), 0u);
  EXPECT_EQ(state.runCount(), 0u);
  EXPECT_EQ(state.runQueueCount(), 0u);
  EXPECT_TRUE(state.recordResult(u"中国"));
  EXPECT_TRUE(state.recordResult(u"北京"));
}

TEST(SegmentState, PhaseSwitchSavesRunsAndKeepsTheirMarks) {
  SegmentState state;
  state.recordResult(u"北京");
  state.recordResult(u"中华人民共和国");
  state.queueRun(state.resultList(2));
  state.switchPhase();
  EXPECT_EQ(state.resultCount(), 0u);
  EXPECT_EQ(runs(state), (Strings{u"北京", u"中华人民共和国"}));
  EXPECT_EQ(test::queued(state), (Strings{u"中华人民共和国"}));

  // A word equal to a run of this command is not recorded again; the first new word lands at 1.
  EXPECT_FALSE(state.recordResult(u"北京"));
  EXPECT_TRUE(state.recordResult(u"中华"));
  EXPECT_FALSE(state.recordResult(u"中华"));
  EXPECT_EQ(results(state), (Strings{u"中华"}));
  EXPECT_EQ(runs(state), (Strings{u"北京", u"中华人民共和国"}));
}

TEST(SegmentState, HasNoBoundOnRecordings) {
  // Far beyond 9,000 strings and beyond a 16-bit counter, so the seen set grows many times; every
  // string must still be found afterwards.
  constexpr std::size_t kCount = 70000;
  // The state keeps views: the strings live here, built before any is recorded.
  std::vector<std::u16string> strings, queued;
  for (std::size_t k = 0; k < kCount; ++k) strings.push_back(distinct(k));
  for (std::size_t k = 0; k < kCount; k += 7) queued.push_back(distinct(k) + u"x");
  SegmentState state;
  for (int round = 0; round < 2; ++round) {
    state.reset();
    for (std::size_t k = 0; k < kCount; ++k) {
      ASSERT_TRUE(state.recordResult(strings[k]));
      if (k % 7 == 0) state.queueRun(queued[k / 7]);
    }
    ASSERT_EQ(state.resultCount(), kCount);
    EXPECT_EQ(state.runQueueCount(), queued.size());
    for (std::size_t k = 0; k < kCount; ++k) {
      ASSERT_EQ(state.resultList(k + 1), strings[k]);
      // An equal string elsewhere in memory is still a repeat.
      ASSERT_FALSE(state.recordResult(distinct(k)));
    }
    EXPECT_EQ(state.runQueue(state.runQueueCount()), queued.back());
  }
}

TEST(SegmentState, KeepsViewsIntoTheCallersText) {
  SegmentState state;
  const std::u16string text = u"中国人中国" + std::u16string(100000, u'中');
  const std::u16string_view view = text;
  EXPECT_TRUE(state.recordResult(view.substr(0, 3)));
  state.queueRun(state.resultList(1));
  EXPECT_FALSE(state.recordResult(std::u16string(view.substr(3, 2)) + u"人"));
  EXPECT_TRUE(state.recordResult(view.substr(3, 2)));
  EXPECT_TRUE(state.recordResult(view.substr(5)));
  EXPECT_FALSE(state.recordResult(std::u16string(100000, u'中')));
  EXPECT_EQ(state.resultList(1).data(), text.data());
  EXPECT_EQ(state.runQueue(1).data(), text.data());
  EXPECT_EQ(state.resultList(3), std::u16string(100000, u'中'));
}

}  // namespace
}  // namespace tavrin
