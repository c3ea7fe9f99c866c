// The public API over real text, one call per line as an indexer makes them, single thread:
// classic items (Segmenter::segment) beside tokens in index mode and in query mode
// (Segmenter::tokenize). Reports MB/s of UTF-8 input, tokens or items a second, and heap
// allocations per document once the segmenter has warmed up (target: none).
//
// Needs bench/corpus/zh.txt (run bench/make-corpus) and the shipped dictionary that the build puts
// beside the executables.
#include <benchmark/benchmark.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "count_allocations.h"
#include "tavrin/tavrin.h"
#include "utf8_corpus.h"

namespace tavrin {
namespace {

// Runs `document` over every line once per iteration; the first pass warms the segmenter up and
// is not counted. `document` returns how many items or tokens it gave.
template <typename Document>
void overCorpus(benchmark::State& st, Document document) {
  const bench::Utf8Corpus& c = bench::utf8Corpus();
  std::optional<Dictionary> dictionary;
  try {
    dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  } catch (const Error& e) {
    st.SkipWithError(e.what());
    return;
  }
  if (!c.error.empty()) {
    st.SkipWithError(c.error.c_str());
    return;
  }
  Segmenter segmenter(*dictionary);
  for (const std::string& line : c.lines) document(segmenter, line);
  const std::size_t before = bench::allocationCount.load();
  std::size_t produced = 0;
  for (auto _ : st) {
    bench::countingAllocations = true;
    for (const std::string& line : c.lines) produced += document(segmenter, line);
    bench::countingAllocations = false;
  }
  const double documents = static_cast<double>(st.iterations()) * c.lines.size();
  const double bytes = static_cast<double>(st.iterations()) * c.bytes;
  st.SetBytesProcessed(static_cast<int64_t>(bytes));
  st.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  st.counters["out/s"] =
      benchmark::Counter(static_cast<double>(produced), benchmark::Counter::kIsRate);
  st.counters["allocs/doc"] = (bench::allocationCount.load() - before) / documents;
}

// Each into one result object, reused for every line as a caller would.
void ClassicItems(benchmark::State& st) {
  Items items;
  overCorpus(st, [&items](Segmenter& s, const std::string& line) {
    s.segment(line, items);
    return items.size();
  });
}

void IndexTokens(benchmark::State& st) {
  Tokens tokens;
  overCorpus(st, [&tokens](Segmenter& s, const std::string& line) {
    s.tokenize(line, {}, tokens);
    return tokens.size();
  });
}

void QueryTokens(benchmark::State& st) {
  const TokenOptions query{TokenMode::Query, false};
  Tokens tokens;
  overCorpus(st, [&query, &tokens](Segmenter& s, const std::string& line) {
    s.tokenize(line, query, tokens);
    return tokens.size();
  });
}

// The streaming form: each token handed to a callback, none kept.
void StreamedIndexTokens(benchmark::State& st) {
  overCorpus(st, [](Segmenter& s, const std::string& line) {
    std::size_t n = 0;
    s.forEachToken(line, {}, [&n](const Token&) {
      ++n;
      return true;
    });
    return n;
  });
}

BENCHMARK(ClassicItems)->Unit(benchmark::kMillisecond);
BENCHMARK(IndexTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(QueryTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamedIndexTokens)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

BENCHMARK_MAIN();
