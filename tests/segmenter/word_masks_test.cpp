#include "segmenter/word_masks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "dictionary/prefix_hashes.h"
#include "dictionary/prefix_hashes_x8.h"
#include "test_text.h"

namespace tavrin {
namespace {

using test::u8;

// Each bit of the masks against hmx of that prefix, and no bit beyond the prefixes that exist.
void expectMasksEqualHmx(const DictionaryTable& d, std::u16string_view run) {
  uint16_t masks[kMaxMaskedRun];
  wordMasks(d, run, masks);
  for (std::size_t q = 0; q < run.size(); ++q) {
    uint16_t expected = 0;
    const std::size_t longest = std::min(kMaxHashedPrefix, run.size() - q);
    for (std::size_t len = 2; len <= longest; ++len) {
      if (d.hmx(run.substr(q, len), wordTag)) expected |= static_cast<uint16_t>(1u << len);
    }
    ASSERT_EQ(masks[q], expected) << u8(run) << " at " << q;
  }
}

// Random runs over a few units of every kind (ASCII, Han, high bytes, lone and paired surrogates),
// and a dictionary of 20,000 random words of such units, so that many prefixes are words.
// `beside` holds the same words beside the chains, as words added at run time are.
struct RandomRuns {
  RandomRuns(unsigned seed, std::size_t longestWord) : rng(seed) {
    for (int k = 0; k < 20000; ++k) {
      const std::u16string word = text(2 + rng() % (longestWord - 1));
      dictionary.hm(word, wordTag);
      beside.addWord(word, std::nullopt);
      words.push_back(word);
    }
    dictionary.buildFastLookup();
    beside.buildFastLookup();
  }
  std::u16string text(std::size_t length) {
    static constexpr std::u16string_view kUnits =
        u"中国人民a1\u00FF\uFFFF\u4E4E\u4F4F\u4F4E\u4E4F\U00020000\u0100";
    std::u16string s;
    for (std::size_t k = 0; k < length; ++k) s += kUnits[rng() % kUnits.size()];
    return s;
  }
  std::mt19937 rng;
  DictionaryTable dictionary;
  DictionaryTable beside;
  std::vector<std::u16string> words;  // in the order added, repeats included
};

TEST(WordMasks, AgreeWithHmxOnARandomDictionaryOnAndBesideTheChains) {
  RandomRuns random(17, 6);
  for (DictionaryTable* table : {&random.dictionary, &random.beside}) {
    SCOPED_TRACE(table == &random.dictionary ? "on the chains" : "beside the chains");
    DictionaryTable& d = *table;
    for (int k = 0; k < 3000; ++k) {
      expectMasksEqualHmx(d, random.text(random.rng() % (kMaxMaskedRun + 1)));
    }
  }
}

// The vector path (where the CPU has it) and the scalar one give the same masks, for runs of every
// length the masks take and units of every kind: ASCII, Han, high bytes, lone and paired
// surrogates.
// pathWords against findNode and the weight of the word's frequency, single characters included,
// through the packed keys' weights and the character weights (vector and scalar paths), with the
// words on the chains and beside them. The random words include single characters of the kept
// blocks and surrogate pairs, and every word has a frequency of its own, so that a weight taken
// from the wrong word shows.
TEST(PathWords, WeightsAreThoseOfTheWordsFoundOnAndBesideTheChains) {
  RandomRuns random(23, 5);
  DictionaryTable& chains = random.dictionary;
  for (const char16_t* single : {u"中", u"国", u"a", u"\u00FF", u"\U00020000"}) {
    chains.hm(single, wordTag);
    random.words.emplace_back(single);
  }
  chains.frequencies.assign(static_cast<std::size_t>(chains.keyNodeCount) + 1, 0);
  for (std::size_t n = 1; n < chains.frequencies.size(); ++n) {
    chains.frequencies[n] = static_cast<uint32_t>(n * 7919 % 100000);  // 0 too, which counts as 1
    chains.frequencyTotal += chains.frequencies[n];
  }
  // Beside the chains: the same words with the same frequencies, which add up to the same total.
  DictionaryTable beside;
  beside.frequencies.assign(1, 0);
  for (const std::u16string& w : random.words) {
    beside.addWord(w, chains.frequencyOf(chains.findNode(w, wordTag)));
  }
  ASSERT_EQ(beside.frequencyTotal, chains.frequencyTotal);
  for (DictionaryTable* table : {&chains, &beside}) {
    table->weights.build(*table);
    ASSERT_FALSE(table->weights.empty());
    table->buildFastLookup();
  }
  for (int pass = 0; pass < 4; ++pass) {
    const DictionaryTable& d = pass < 2 ? chains : beside;
    SCOPED_TRACE(std::string(pass < 2 ? "on the chains" : "beside the chains") +
                 (pass % 2 == 1 ? ", scalar" : ""));
    for (int k = 0; k < 2000; ++k) {
      const std::u16string run = random.text(random.rng() % (kMaxMaskedRun + 1));
      uint16_t masks[kMaxMaskedRun];
      double weights[kMaxMaskedRun][kMaxHashedPrefix + 1];
      pathWords(d, run, masks, weights, pass % 2 == 1);
      for (std::size_t q = 0; q < run.size(); ++q) {
        uint16_t expected = 0;
        for (std::size_t len = 1; len <= std::min(kMaxHashedPrefix, run.size() - q); ++len) {
          const int32_t node = d.findNode(std::u16string_view(run).substr(q, len), wordTag);
          if (node <= 0) continue;
          expected |= static_cast<uint16_t>(1u << len);
          ASSERT_EQ(weights[q][len], d.weights.of(d.frequencyOf(node)))
              << u8(run) << " at " << q << ", length " << len;
        }
        ASSERT_EQ(masks[q], expected) << u8(run) << " at " << q;
      }
    }
  }
}

TEST(WordMasks, VectorAndScalarPathsAgree) {
  if (!cpuHasAvx2()) GTEST_SKIP() << "no AVX2 on this CPU: wordMasks is the scalar path";
  RandomRuns random(29, 7);
  DictionaryTable& d = random.dictionary;
  d.buildFastLookup();
  for (std::size_t n = 1; n <= kMaxMaskedRun; ++n) {
    for (int round = 0; round < 200; ++round) {
      const std::u16string run = random.text(n);
      uint16_t vector[kMaxMaskedRun], scalar[kMaxMaskedRun];
      wordMasks(d, run, vector);
      wordMasksScalar(d, run, scalar);
      for (std::size_t q = 0; q < n; ++q) ASSERT_EQ(vector[q], scalar[q]) << u8(run) << " at " << q;
    }
  }
}

// Runs asked together in one batch get the masks each gets alone: no prefix reaches past the end
// of its run into the next, whichever lane the run's positions fall in. Batches of one to many
// runs of every length, up to full ones, with the words on the chains and beside them.
TEST(WordMasks, RunsOfABatchGetTheirOwnMasks) {
  RandomRuns random(31, 7);
  auto& rng = random.rng;
  for (DictionaryTable* table : {&random.dictionary, &random.beside}) {
    SCOPED_TRACE(table == &random.dictionary ? "on the chains" : "beside the chains");
    DictionaryTable& d = *table;
    for (int round = 0; round < 2000; ++round) {
      std::vector<std::u16string> runs;
      std::size_t units = 0;
      const std::size_t longest = 1 + rng() % kMaxMaskedRun;  // short runs in some batches
      while (true) {
        const std::size_t n = 1 + rng() % longest;
        if (units + n > kMaxMaskedBatch) break;
        runs.push_back(random.text(n));
        units += n;
      }
      std::vector<std::u16string_view> views(runs.begin(), runs.end());
      uint16_t batch[kMaxMaskedBatch];
      wordMasksOfRuns(d, views.data(), views.size(), batch);
      const uint16_t* at = batch;
      for (const std::u16string& run : runs) {
        uint16_t alone[kMaxMaskedRun];
        wordMasksScalar(d, run, alone);
        for (std::size_t q = 0; q < run.size(); ++q)
          ASSERT_EQ(at[q], alone[q]) << u8(run) << " at " << q;
        at += run.size();
      }
    }
  }
}

TEST(WordMasks, AgreeWithHmxOnTheShippedDictionary) {
  DictionaryTable d;
  loadDictionary(d, defaultDicDir());
  // Runs of common characters and of real words, so that both hits and misses are many.
  constexpr std::u16string_view kPieces[] = {
      u"中华人民共和国", u"研究生", u"命", u"起源", u"计算机", u"的", u"是", u"在", u"人",
      u"天气",           u"今天",   u"很", u"好",   u"区块链", u"大", u"学", u"生", u"元宇宙"};
  std::mt19937 rng(23);
  for (int k = 0; k < 5000; ++k) {
    std::u16string run;
    for (std::size_t m = rng() % 16; m > 0 && run.size() < 38; --m) {
      run += kPieces[rng() % std::size(kPieces)];
    }
    expectMasksEqualHmx(d, run.substr(0, 38));
  }
}

}  // namespace
}  // namespace tavrin
