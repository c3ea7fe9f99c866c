// whm additions per second on the items of a real corpus: every line of bench/corpus/zh.txt (made
// by bench/make-corpus; TAVRIN_CORPUS names another file) is a document, numbered from 1, and each
// of its items is added under that number into a fresh index: one whm call per item, and through
// the public API from keys made beforehand (what `tavrin index` does, the keys being made by the
// segmenting threads), and from those keys grouped by word in batches of documents (what it does
// now, the batches being made by the segmenting threads).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "index/word_index.h"
#include "segmenter/segment.h"
#include "segmenter/state.h"
#include "tavrin/tavrin.h"
#include "text/codec.h"
#include "text/normalise.h"

namespace {

struct Item {
  std::u16string word;
  int32_t pid;
};

std::filesystem::path corpusPath() {
  if (const char* path = std::getenv("TAVRIN_CORPUS")) return path;
  return std::filesystem::path(__FILE__).parent_path() / "corpus" / "zh.txt";
}

// The items of one line as `tavrin segment` gives them: the word-phase items, then the runs.
void addItems(const tavrin::DictionaryTable& dictionary, tavrin::SegmentState& state,
              std::u16string_view line, int32_t pid, std::vector<Item>& items) {
  const std::u16string text = tavrin::normaliseText(line);
  state.reset();
  tavrin::segmentNormalised(state, dictionary, text);
  for (std::size_t i = 1; i <= state.resultCount(); ++i) {
    items.push_back({std::u16string(state.resultList(i)), pid});
  }
  for (std::size_t i = 1; i <= state.runCount(); ++i) {
    items.push_back({std::u16string(state.run(i)), pid});
  }
}

const std::vector<Item>& corpusItems() {
  static const std::vector<Item> items = [] {
    std::vector<Item> out;
    std::ifstream in(corpusPath(), std::ios::binary);
    if (!in) {
      std::cerr << corpusPath().string() << ": cannot read; run bench/make-corpus first\n";
      std::exit(1);
    }
    auto dictionary = std::make_unique<tavrin::DictionaryTable>();
    try {
      tavrin::loadDictionary(*dictionary, tavrin::defaultDicDir());
    } catch (const std::exception& e) {
      std::cerr << e.what() << "\n";
      std::exit(2);
    }
    tavrin::SegmentState state;
    std::string line;
    int32_t pid = 0;
    while (std::getline(in, line))
      addItems(*dictionary, state, tavrin::utf8ToUtf16(line), ++pid, out);
    return out;
  }();
  return items;
}

void BM_WhmCorpusItems(benchmark::State& state) {
  const std::vector<Item>& items = corpusItems();
  int32_t entries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto index = std::make_unique<tavrin::WordIndex>();
    state.ResumeTiming();
    for (const Item& item : items) index->whm(item.word, item.pid);
    benchmark::DoNotOptimize(index->postingCount());
    entries = index->wordEntryCount();
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
  state.counters["corpus_items"] = static_cast<double>(items.size());
  state.counters["entries"] = entries;
}
BENCHMARK(BM_WhmCorpusItems)->Unit(benchmark::kMillisecond);

struct KeyedItems {
  std::vector<tavrin::OccurrenceIndex::WordKey> keys;
  std::vector<int32_t> documents;
};

const KeyedItems& corpusKeys() {
  static const KeyedItems keyed = [] {
    KeyedItems out;
    std::ifstream in(corpusPath(), std::ios::binary);
    tavrin::Segmenter segmenter(tavrin::Dictionary::load(tavrin::defaultDicDir()));
    std::string line;
    int32_t document = 0;
    while (std::getline(in, line)) {
      const std::size_t n = tavrin::OccurrenceIndex::appendItemKeys(
          segmenter, line, tavrin::Encoding::Utf8, out.keys);
      out.documents.insert(out.documents.end(), n, ++document);
    }
    return out;
  }();
  return keyed;
}

void BM_AddKeysCorpusItems(benchmark::State& state) {
  const KeyedItems& keyed = corpusKeys();
  for (auto _ : state) {
    state.PauseTiming();
    auto index = std::make_unique<tavrin::OccurrenceIndex>();
    state.ResumeTiming();
    index->add(keyed.keys, keyed.documents);
    benchmark::DoNotOptimize(index->postingCount());
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keyed.keys.size()));
}
BENCHMARK(BM_AddKeysCorpusItems)->Unit(benchmark::kMillisecond);

// The same keys grouped into batches of kBatchLines documents beforehand, as the segmenting
// threads of `tavrin index` group them (its batches of 256 KB hold about that many lines): what
// is timed is the part that one thread does, adding the batches in order.
constexpr std::size_t kBatchLines = 5000;

const std::vector<tavrin::OccurrenceBatch>& corpusBatches() {
  static const std::vector<tavrin::OccurrenceBatch> batches = [] {
    const KeyedItems& keyed = corpusKeys();
    std::vector<tavrin::OccurrenceBatch> out;
    std::size_t k = 0;
    while (k < keyed.keys.size()) {
      tavrin::OccurrenceBatch& batch = out.emplace_back();
      const int32_t first = keyed.documents[k];
      while (k < keyed.keys.size() &&
             keyed.documents[k] - first < static_cast<int32_t>(kBatchLines)) {
        batch.add(std::span(&keyed.keys[k], 1), keyed.documents[k] - first);
        ++k;
      }
    }
    return out;
  }();
  return batches;
}

void BM_AddBatchesCorpusItems(benchmark::State& state) {
  const std::vector<tavrin::OccurrenceBatch>& batches = corpusBatches();
  std::vector<int32_t> firsts;
  int32_t document = 1;
  for (std::size_t b = 0; b < batches.size(); ++b) {
    firsts.push_back(document);
    document += static_cast<int32_t>(kBatchLines);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto index = std::make_unique<tavrin::OccurrenceIndex>();
    index->reserve(static_cast<int64_t>(corpusKeys().keys.size()));  // as `tavrin index` does
    state.ResumeTiming();
    for (std::size_t b = 0; b < batches.size(); ++b) index->add(batches[b], firsts[b]);
    benchmark::DoNotOptimize(index->postingCount());
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(corpusKeys().keys.size()));
}
BENCHMARK(BM_AddBatchesCorpusItems)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
