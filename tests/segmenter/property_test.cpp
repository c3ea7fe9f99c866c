// Invariants of a whole segment command over generated text (fixed seed, so failures repeat).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "segmenter/classes.h"
#include "segmenter/segment.h"
#include "segmenter/splitter.h"
#include "segmenter_fixtures.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::queued;
using test::results;
using test::runs;
using test::Strings;
using test::u8;

constexpr std::u16string_view kHan = u"中国人民大学北京天气今好研究生命起源共和华";

std::u16string generatedText(std::mt19937& rng, const std::vector<std::u16string>& words) {
  static constexpr std::u16string_view kOther[] = {u"0", u"7", u".",  u"a",          u"k",     u"z",
                                                   u"A", u" ", u"，", u"\U00020000", u"\uFF11"};
  std::uniform_int_distribution<std::size_t> length(0, 160), pick(0, 99);
  std::u16string text;
  const std::size_t n = length(rng);
  while (text.size() < n) {
    const std::size_t k = pick(rng);
    if (k < 20) {
      text += words[rng() % words.size()];
    } else if (k < 60) {
      text += kHan[k % kHan.size()];
    } else if (k < 62) {
      // Now and then a stretch of Han longer than one run may be.
      for (std::size_t m = 30 + pick(rng); m > 0; --m) text += kHan[pick(rng) % 4];
    } else {
      text += kOther[k % std::size(kOther)];
    }
  }
  return text;
}

// The runs of a text as a plain walk over the framed text "**" + text + "**" with the string
// tests: each is the longest stretch that its continuation test accepts, at most 38 long.
Strings runsByWalk(std::u16string_view text) {
  const std::u16string padded = u"**" + std::u16string(text) + u"**";
  Strings out;
  std::size_t i = 2;
  while (i < text.size() + 2) {
    const uint8_t cls = ban(padded.substr(i, 1));
    if (cls == CLASS_OTHER) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j - i < kMaxRunLength) {
      const bool goesOn = cls == CLASS_HAN      ? bn3(padded.substr(j, 1)) != 0
                          : cls == CLASS_NUMBER ? bn4(padded.substr(j - 1, 3)) != 0
                                                : bn5(padded.substr(j, 1)) != 0;
      if (!goesOn) break;
      ++j;
    }
    out.push_back(padded.substr(i, j - i));
    i = j;
  }
  return out;
}

// The word phase written plainly: every candidate asked of hmx one by one, longest first, and
// "already recorded" kept in a set of strings.
Strings wordsByPlainMatching(const DictionaryTable& d, const Strings& queue,
                             std::set<std::u16string> seen) {
  Strings out;
  auto record = [&](std::u16string_view s) {
    if (seen.emplace(s).second) out.emplace_back(s);
  };
  auto isWord = [&](std::u16string_view s) { return d.hmx(s, wordTag) != 0; };
  for (const std::u16string& run : queue) {
    const std::size_t n = run.size();
    std::vector<std::u16string> longWords;
    std::size_t stretch = 0;  // 0-based start of the current unmatched stretch
    bool open = true;
    for (std::size_t p = 0; p + 1 < n;) {
      if (open) stretch = p, open = false;
      const std::size_t longest = n - 1 - p <= 12 ? n - p : 12;
      std::size_t len = longest;
      while (len >= 2 && !isWord(run.substr(p, len))) --len;
      if (len < 2) {
        ++p;
        continue;
      }
      if (len > 2) longWords.push_back(run.substr(p, len));
      if (p - stretch >= 2) record(run.substr(stretch, p - stretch));
      record(run.substr(p, len));
      open = true;
      p += len;
    }
    if (!open) record(run.substr(stretch));
    for (std::size_t k = 0; k < longWords.size(); ++k) {
      const std::u16string w = longWords[k];
      for (std::size_t p = 0; p + 1 < w.size();) {
        std::size_t len = std::min(w.size() - p, w.size() - 1);
        while (len >= 2 && !isWord(w.substr(p, len))) --len;
        if (len < 2) {
          ++p;
          continue;
        }
        if (len > 2) longWords.push_back(w.substr(p, len));
        record(w.substr(p, len));
        p += len;
      }
    }
  }
  return out;
}

TEST(SegmentProperties, HoldForGeneratedText) {
  std::mt19937 rng(20240611);
  // Random words of 2 to 8 characters, and for many of the long ones the words inside them, so
  // that the second scan has work.
  std::vector<std::u16string> words;
  for (int k = 0; k < 300; ++k) {
    std::u16string w;
    for (std::size_t len = 2 + rng() % 7; len > 0; --len) w += kHan[rng() % kHan.size()];
    words.push_back(w);
    if (w.size() > 3 && k % 2 == 0) {
      words.push_back(w.substr(1));
      words.push_back(w.substr(0, 2));
    }
  }
  DictionaryTable dictionary;
  for (const auto& w : words) dictionary.hm(w, wordTag);
  dictionary.buildFastLookup();
  // The same words beside the chains, as words added at run time are.
  DictionaryTable besideDictionary;
  for (const auto& w : words) besideDictionary.addWord(w, std::nullopt);
  besideDictionary.buildFastLookup();

  SegmentState state, fresh;
  for (int round = 0; round < 400; ++round) {
    const std::u16string text = generatedText(rng, words);
    SCOPED_TRACE(u8(text));
    segmentNormalised(state, dictionary, text);
    const Strings gotRuns = runs(state), gotWords = results(state), gotQueue = queued(state);

    // Every run is a maximal accepted stretch (at most 38), the stretches cover every character
    // that a run takes in once, and a repeated stretch is skipped, not recorded again.
    Strings expectedRuns, expectedQueue;
    std::set<std::u16string> seen;
    for (const auto& r : runsByWalk(text)) {
      if (!seen.insert(r).second) continue;
      expectedRuns.push_back(r);
      if (r.size() > 2 && ban(r) == CLASS_HAN) expectedQueue.push_back(r);
    }
    ASSERT_EQ(gotRuns, expectedRuns);
    ASSERT_EQ(gotQueue, expectedQueue);

    ASSERT_EQ(gotWords, wordsByPlainMatching(dictionary, gotQueue, seen));

    // No string is recorded twice in a command, runs and words together; every word lies inside
    // a queued run.
    for (const auto& w : gotWords) {
      ASSERT_TRUE(seen.insert(w).second) << u8(w);
      bool inside = false;
      for (const auto& q : gotQueue) inside = inside || q.find(w) != std::u16string::npos;
      ASSERT_TRUE(inside) << u8(w);
    }

    // The same text gives the same items again, in a used state and in a fresh one.
    segmentNormalised(state, dictionary, text);
    ASSERT_EQ(runs(state), gotRuns);
    ASSERT_EQ(results(state), gotWords);
    segmentNormalised(fresh, dictionary, text);
    ASSERT_EQ(runs(fresh), gotRuns);
    ASSERT_EQ(results(fresh), gotWords);
    segmentNormalised(fresh, besideDictionary, text);
    ASSERT_EQ(runs(fresh), gotRuns);
    ASSERT_EQ(results(fresh), gotWords);
  }
}

}  // namespace
}  // namespace tavrin
