// Throughput of the word matcher's dictionary reads over real Chinese text, single thread: the Han
// runs that the splitter queues for the word matcher are gathered once, then
//   WordMasks: wordMasks() over every run (the masks of all positions);
//   WordMasksBatched: wordMasksOfRuns() over batches of neighbouring runs, as the segment command;
//   Matcher:   both scans of the word matcher over every run through RunWords, without recording;
// both with the fast lookup built and in the scalar path alone (for the vector paths' gain).
// Reports MB/s of the runs' characters as UTF-8 (three bytes each) and positions per second.
//
// Needs bench/corpus/zh.txt and bench/corpus/prose.txt (run bench/make-corpus tech and prose) and
// the shipped dictionary that the build puts beside the executables.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "dictionary/files.h"
#include "dictionary/table.h"
#include "segmenter/word_masks.h"
#include "segmenter/word_scan.h"
#include "text/codec.h"
#include "text/ftoj.h"
#include "text/lowercase.h"

namespace tavrin {
namespace {

// The shipped dictionary and the runs of bench/corpus/NAME; null after telling the benchmark why
// it is skipped when either cannot be read.
const bench::QueuedRuns* inputs(benchmark::State& st, const char* name,
                                const DictionaryTable*& dict) {
  std::string error;
  dict = bench::shippedDictionary(error);
  const bench::QueuedRuns& r = bench::queuedRuns(name);
  if (!dict || !r.error.empty()) {
    st.SkipWithError((dict ? r.error : error).c_str());
    return nullptr;
  }
  return &r;
}

template <typename PerRun>
void runOverRuns(benchmark::State& st, const char* name, PerRun perRun) {
  const DictionaryTable* dict = nullptr;
  const bench::QueuedRuns* runs = inputs(st, name, dict);
  if (!runs) return;
  const bench::QueuedRuns& r = *runs;
  uint64_t sink = 0;
  for (auto _ : st) {
    for (const auto& run : r.runs) sink += perRun(*dict, run);
  }
  benchmark::DoNotOptimize(sink);
  const double positions = static_cast<double>(st.iterations()) * r.positions;
  st.counters["MB/s"] = benchmark::Counter(positions * 3 / 1e6, benchmark::Counter::kIsRate);
  st.counters["Mpos/s"] = benchmark::Counter(positions / 1e6, benchmark::Counter::kIsRate);
}

void WordMasks(benchmark::State& st, const char* name, bool vector) {
  runOverRuns(st, name, [vector](const DictionaryTable& d, std::u16string_view run) -> uint64_t {
    if (run.size() > kMaxMaskedRun) return 0;
    uint16_t masks[kMaxMaskedRun];
    if (vector) {
      wordMasks(d, run, masks);
    } else {
      wordMasksScalar(d, run, masks);
    }
    uint64_t sum = 0;
    for (std::size_t q = 0; q < run.size(); ++q) sum += masks[q];
    return sum;
  });
}

// wordMasksOfRuns over batches of neighbouring runs, as the segment command asks.
void WordMasksBatched(benchmark::State& st, const char* name) {
  const DictionaryTable* dict = nullptr;
  const bench::QueuedRuns* runs = inputs(st, name, dict);
  if (!runs) return;
  const bench::QueuedRuns& r = *runs;
  std::u16string_view batch[kMaxMaskedBatch];
  uint16_t masks[kMaxMaskedBatch];
  uint64_t sink = 0;
  for (auto _ : st) {
    std::size_t k = 0;
    while (k < r.runs.size()) {
      std::size_t count = 0, units = 0;
      for (; k < r.runs.size() && units + r.runs[k].size() <= kMaxMaskedBatch; ++k) {
        batch[count++] = r.runs[k];
        units += r.runs[k].size();
      }
      wordMasksOfRuns(*dict, batch, count, masks);
      for (std::size_t q = 0; q < units; ++q) sink += masks[q];
    }
  }
  benchmark::DoNotOptimize(sink);
  const double positions = static_cast<double>(st.iterations()) * r.positions;
  st.counters["MB/s"] = benchmark::Counter(positions * 3 / 1e6, benchmark::Counter::kIsRate);
  st.counters["Mpos/s"] = benchmark::Counter(positions / 1e6, benchmark::Counter::kIsRate);
}

void Matcher(benchmark::State& st, const char* name) {
  std::vector<std::u16string_view> longWords;
  runOverRuns(st, name, [&longWords](const DictionaryTable& d, std::u16string_view run) {
    uint64_t sum = 0;
    const auto count = [&sum](std::u16string_view s) { sum += s.size(); };
    longWords.clear();
    const RunWords words(d, run);
    scanWords(words, run, longWords, count, count);
    scanInnerWords(words, longWords, 0, count);
    return sum;
  });
}

BENCHMARK_CAPTURE(WordMasks, prose, "prose.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WordMasks, tech, "zh.txt", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WordMasks, prose_scalar, "prose.txt", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WordMasks, tech_scalar, "zh.txt", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WordMasksBatched, prose, "prose.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WordMasksBatched, tech, "zh.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Matcher, prose, "prose.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Matcher, tech, "zh.txt")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

BENCHMARK_MAIN();
