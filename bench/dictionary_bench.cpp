// The start-up load of the shipped dictionary (both images, their validation and dic.txt), the
// build of the word matcher's fast lookup, and the
// cost of hmx on real words and on non-words. Run from build/bin: the dictionary is found beside
// the executable, the word sample in the source tree's data/base_words.txt.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "dictionary/table.h"
#include "dictionary/word_list.h"

namespace tavrin {
namespace {

// The load into a table that already exists, as a program that reloads its dictionary would.
void BM_LoadShippedDictionary(benchmark::State& state) {
  const auto dic = defaultDicDir();
  auto table = std::make_unique<DictionaryTable>();
  for (auto _ : state) {
    const LoadReport report = loadDictionary(*table, dic);
    benchmark::DoNotOptimize(report.listWordsAdded);
  }
  state.counters["nodes"] = table->keyNodeCount;
}
BENCHMARK(BM_LoadShippedDictionary)->Unit(benchmark::kMillisecond);

// The same with the table's allocation, as a program's start-up pays it.
void BM_LoadShippedDictionaryIntoNewTable(benchmark::State& state) {
  const auto dic = defaultDicDir();
  for (auto _ : state) {
    auto table = std::make_unique<DictionaryTable>();
    const LoadReport report = loadDictionary(*table, dic);
    benchmark::DoNotOptimize(report.listWordsAdded);
  }
}
BENCHMARK(BM_LoadShippedDictionaryIntoNewTable)->Unit(benchmark::kMillisecond);

// The word matcher's fast lookup (lookup filter and packed keys), which the load leaves to the
// first segmentation: a program that segments pays it once on top of the load.
void BM_BuildFastLookup(benchmark::State& state) {
  auto table = std::make_unique<DictionaryTable>();
  loadDictionary(*table, defaultDicDir());
  for (auto _ : state) table->buildFastLookup();
}
BENCHMARK(BM_BuildFastLookup)->Unit(benchmark::kMillisecond);

struct LoadedDictionary {
  std::unique_ptr<DictionaryTable> table = std::make_unique<DictionaryTable>();
  std::vector<std::u16string> words;     // every 37th base word (its line's first field)
  std::vector<std::u16string> nonWords;  // the same words with each code unit moved up by one
  LoadedDictionary() {
    loadDictionary(*table, defaultDicDir());
    const auto list =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "base_words.txt";
    uint32_t k = 0;
    readWordList(readFileBytes(list), Encoding::Utf8,
                 {.onLine =
                      [&](uint32_t, std::u16string_view w) {
                        if (k++ % 37 == 0) words.emplace_back(parseWordListLine(w).word);
                      },
                  .onInvalidLine = {}});
    for (std::u16string w : words) {
      for (char16_t& c : w) ++c;
      nonWords.push_back(std::move(w));
    }
  }
};

const LoadedDictionary& loaded() {
  static const LoadedDictionary d;
  return d;
}

void lookUp(benchmark::State& state, const std::vector<std::u16string>& texts) {
  const DictionaryTable& table = *loaded().table;
  std::size_t i = 0;
  uint32_t found = 0;
  for (auto _ : state) {
    found += table.hmx(texts[i], wordTag);
    if (++i == texts.size()) i = 0;
  }
  benchmark::DoNotOptimize(found);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}

void BM_HmxBaseWords(benchmark::State& state) {
  lookUp(state, loaded().words);
}
BENCHMARK(BM_HmxBaseWords);

void BM_HmxNonWords(benchmark::State& state) {
  lookUp(state, loaded().nonWords);
}
BENCHMARK(BM_HmxNonWords);

}  // namespace
}  // namespace tavrin

BENCHMARK_MAIN();
