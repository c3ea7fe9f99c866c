// Throughput of the segmentation engine (bsa, then wxp for every queued run) over real Chinese
// text, one command per line as an indexer would call it, single thread. Reports MB/s of UTF-8
// input and the heap allocations per command once the state has warmed up (target: none).
//
// Needs bench/corpus/zh.txt and bench/corpus/prose.txt (run bench/make-corpus tech and prose) and
// the shipped dictionary that the build puts beside the executables.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_inputs.h"
#include "count_allocations.h"
#include "dictionary/files.h"
#include "dictionary/table.h"
#include "segmenter/segment.h"
#include "segmenter/splitter.h"
#include "text/codec.h"
#include "text/ftoj.h"
#include "text/lowercase.h"

namespace tavrin {
namespace {

// Segments every line once per iteration; the first pass warms the state up and is not counted.
template <typename Command>
void runOverCorpus(benchmark::State& st, const std::string& name, Command command) {
  const bench::CorpusLines& c = bench::corpusLines(name);
  if (!c.error.empty()) {
    st.SkipWithError(c.error.c_str());
    return;
  }
  SegmentState state;
  for (const auto& line : c.lines) command(state, line);
  const std::size_t allocationsBefore = bench::allocationCount.load();
  std::size_t items = 0;
  for (auto _ : st) {
    bench::countingAllocations = true;
    for (const auto& line : c.lines) {
      command(state, line);
      items += state.runCount() + state.resultCount();
    }
    bench::countingAllocations = false;
  }
  const double commands = static_cast<double>(st.iterations()) * c.lines.size();
  const double bytes = static_cast<double>(st.iterations()) * c.utf8Bytes;
  st.SetBytesProcessed(static_cast<int64_t>(bytes));
  st.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  st.counters["allocs/command"] = (bench::allocationCount.load() - allocationsBefore) / commands;
  st.counters["items/command"] = items / commands;
}

void SegmentCorpus(benchmark::State& st, const char* name) {
  std::string error;
  const DictionaryTable* dict = bench::shippedDictionary(error);
  if (!dict) {
    st.SkipWithError(error.c_str());
    return;
  }
  runOverCorpus(st, name, [dict](SegmentState& state, std::u16string_view line) {
    segmentNormalised(state, *dict, line);
  });
}

// The run phase alone, to tell its share from the word matcher's.
void SplitCorpus(benchmark::State& st, const char* name) {
  runOverCorpus(st, name, [](SegmentState& state, std::u16string_view line) {
    bsa(state, line);
    state.switchPhase();
  });
}

BENCHMARK_CAPTURE(SegmentCorpus, tech, "zh.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SegmentCorpus, prose, "prose.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SplitCorpus, tech, "zh.txt")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SplitCorpus, prose, "prose.txt")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

BENCHMARK_MAIN();
