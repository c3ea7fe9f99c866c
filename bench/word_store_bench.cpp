// The word store (dictionary/word_store.h) beside the lookups the token path makes today, single
// thread, over the Han runs of real text (the runs the splitter queues, gathered once):
//   StoreWalk:    wordsAt() at every position of every run, words of up to 13 characters;
//   TrieWalk:     the same walk through the trie alone, without the weights;
//   TableMasks:   wordMasks() over every run (the vector path: the masks of all positions);
//   TableLengths: RunWords::lengthsAt() at every position (the scalar path of the table);
//   StoreBuild:   the store of the shipped folder's words.txt and dic.txt, from their bytes;
//   Load*:        loadDictionary of a copy of the shipped folder and then its word store, as the
//                 first lookup makes it: with words.dat, with words.txt but no words.dat (the store
//                 built, and written, each time), and with neither (no store: the table alone).
//                 A load alone makes no store, so LoadNone is also what a load costs.
// Reports MB/s of the runs' characters as UTF-8 (three bytes each) and positions per second; the
// build reports the stored file's size.
//
// Needs bench/corpus/news.txt and prose.txt (bench/make-corpus news, prose) and the shipped
// dictionary that the build puts beside the executables.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "dictionary/files.h"
#include "dictionary/folder_word_store.h"
#include "dictionary/word_list.h"
#include "dictionary/word_store.h"
#include "dictionary/word_store_lists.h"
#include "segmenter/word_masks.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongest = 13;

// The shipped folder's store, loaded once.
const WordStore* shippedStore(std::string& error) {
  static std::shared_ptr<const WordStore> store = [] {
    DictionaryTable table;
    try {
      LoadReport report = loadDictionary(table, TAVRIN_DIC_DIR);
      return loadFolderWordStore(report.wordStore, report.warnings);
    } catch (const DictionaryError&) {
      return std::shared_ptr<const WordStore>();
    }
  }();
  if (!store) error = std::string("no word store in ") + TAVRIN_DIC_DIR;
  return store.get();
}

void countPositions(benchmark::State& st, std::size_t positions) {
  const double all = static_cast<double>(st.iterations()) * static_cast<double>(positions);
  st.counters["MB/s"] = benchmark::Counter(all * 3 / 1e6, benchmark::Counter::kIsRate);
  st.counters["Mpos/s"] = benchmark::Counter(all / 1e6, benchmark::Counter::kIsRate);
}

void StoreWalk(benchmark::State& st, const char* name) {
  std::string error;
  const WordStore* store = shippedStore(error);
  const bench::QueuedRuns& r = bench::queuedRuns(name);
  if (!store || !r.error.empty()) return st.SkipWithError((store ? r.error : error).c_str());
  WordHit hits[kLongest];
  uint64_t sink = 0;
  for (auto _ : st) {
    for (const std::u16string& run : r.runs) {
      for (std::size_t q = 0; q < run.size(); ++q) {
        const std::size_t n = store->wordsAt(run, q, kLongest, hits);
        for (std::size_t k = 0; k < n; ++k) sink += hits[k].length;
      }
    }
  }
  benchmark::DoNotOptimize(sink);
  countPositions(st, r.positions);
}

// The trie's walk alone: lengths and numbers, no weights.
void TrieWalk(benchmark::State& st, const char* name) {
  std::string error;
  const WordStore* store = shippedStore(error);
  const bench::QueuedRuns& r = bench::queuedRuns(name);
  if (!store || !r.error.empty()) return st.SkipWithError((store ? r.error : error).c_str());
  const WordTrie& trie = store->baseTrie();
  uint64_t sink = 0;
  for (auto _ : st) {
    for (const std::u16string& run : r.runs) {
      for (std::size_t q = 0; q < run.size(); ++q) {
        trie.walk(std::u16string_view(run).substr(q), kLongest,
                  [&](uint32_t length, uint32_t number) { sink += length + number; });
      }
    }
  }
  benchmark::DoNotOptimize(sink);
  countPositions(st, r.positions);
}

template <typename PerRun>
void overTableRuns(benchmark::State& st, const char* name, PerRun perRun) {
  std::string error;
  const DictionaryTable* table = bench::shippedDictionary(error);
  const bench::QueuedRuns& r = bench::queuedRuns(name);
  if (!table || !r.error.empty()) return st.SkipWithError((table ? r.error : error).c_str());
  uint64_t sink = 0;
  for (auto _ : st) {
    for (const std::u16string& run : r.runs) sink += perRun(*table, run);
  }
  benchmark::DoNotOptimize(sink);
  countPositions(st, r.positions);
}

void TableMasks(benchmark::State& st, const char* name) {
  overTableRuns(st, name, [](const DictionaryTable& table, std::u16string_view run) -> uint64_t {
    if (!maskable(run)) return 0;
    uint16_t masks[kMaxMaskedRun];
    wordMasks(table, run, masks);
    uint64_t sum = 0;
    for (std::size_t q = 0; q < run.size(); ++q) sum += masks[q];
    return sum;
  });
}

void TableLengths(benchmark::State& st, const char* name) {
  overTableRuns(st, name, [](const DictionaryTable& table, std::u16string_view run) -> uint64_t {
    const RunWords words(table, run);
    uint64_t sum = 0;
    for (std::size_t q = 0; q < run.size(); ++q) sum += words.lengthsAt(q);
    return sum;
  });
}

void StoreBuild(benchmark::State& st) {
  const fs::path dic = TAVRIN_DIC_DIR;
  std::string base, list;
  try {
    base = readFileBytes(dic / kBaseWordsName);
    list = readFileBytes(dic / "dic.txt");
  } catch (const DictionaryError& e) {
    return st.SkipWithError(e.what());
  }
  std::size_t bytes = 0;
  std::size_t words = 0;
  for (auto _ : st) {
    StoreWordGatherer gatherer;
    gatherer.addBaseList(base);
    gatherer.addList(list, Encoding::Gbk);
    const WordStore store = WordStore::fromWords(gatherer.take(), 0);
    bytes = store.baseTrie().bytes() + store.size() * 4;
    words = store.size();
    benchmark::DoNotOptimize(bytes);
  }
  st.counters["words"] = static_cast<double>(words);
  st.counters["file_MB"] = static_cast<double>(fs::file_size(dic / "words.dat")) / 1e6;
  st.counters["cells_MB"] = static_cast<double>(bytes) / 1e6;
}

// A copy of the shipped folder under the temporary directory, without the files named.
fs::path folderCopy(const char* name, std::initializer_list<const char*> without) {
  const fs::path to = fs::temp_directory_path() / name;
  fs::remove_all(to);
  fs::copy(TAVRIN_DIC_DIR, to, fs::copy_options::recursive);
  for (const char* file : without) fs::remove(to / file);
  return to;
}

void Load(benchmark::State& st, const char* kind) {
  const std::string which = kind;
  const fs::path dic =
      folderCopy(("tavrin-bench-load-" + which).c_str(),
                 which == "stored"  ? std::initializer_list<const char*>{}
                 : which == "texts" ? std::initializer_list<const char*>{"words.dat"}
                                    : std::initializer_list<const char*>{"words.dat", "words.txt"});
  // The first load stores lookup.dat (and words.dat) of the copy.
  {
    DictionaryTable table;
    LoadReport report = loadDictionary(table, dic);
    loadFolderWordStore(report.wordStore, report.warnings);
  }
  for (auto _ : st) {
    if (which == "texts") {
      st.PauseTiming();
      fs::remove(dic / "words.dat");
      st.ResumeTiming();
    }
    DictionaryTable table;
    LoadReport report = loadDictionary(table, dic);
    benchmark::DoNotOptimize(loadFolderWordStore(report.wordStore, report.warnings));
  }
  fs::remove_all(dic);
}

BENCHMARK_CAPTURE(StoreWalk, news, "news.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StoreWalk, prose, "prose.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TrieWalk, news, "news.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TrieWalk, prose, "prose.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TableMasks, news, "news.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TableMasks, prose, "prose.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TableLengths, news, "news.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TableLengths, prose, "prose.txt")->Unit(benchmark::kMillisecond);
BENCHMARK(StoreBuild)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, stored, "stored")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, texts, "texts")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, no_store, "none")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

BENCHMARK_MAIN();
