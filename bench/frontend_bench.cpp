// Throughput of the front end over a real corpus: decoding UTF-8 (the well-formed fast path and
// ICU alone, which it replaces for well-formed text), FToJ alone, the whole normalisation (FToJ and
// lower-casing), and the whole segment command with the shipped dictionary. Every line of
// bench/corpus/zh.txt (made by bench/make-corpus; TAVRIN_CORPUS names another file) is one input;
// bytes per second count the corpus in UTF-8.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "classic/classic_output.h"
#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "segmenter/state.h"
#include "tavrin/tavrin.h"
#include "text/codec.h"
#include "text/decoder.h"
#include "text/ftoj.h"
#include "text/normalise.h"

namespace {

struct Corpus {
  std::vector<std::string> bytes;  // the lines as read
  std::vector<std::u16string> lines;
  std::size_t utf8Bytes = 0;
};

std::filesystem::path corpusPath() {
  if (const char* path = std::getenv("TAVRIN_CORPUS")) return path;
  return std::filesystem::path(__FILE__).parent_path() / "corpus" / "zh.txt";
}

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus out;
    std::ifstream in(corpusPath(), std::ios::binary);
    if (!in) {
      std::cerr << corpusPath().string() << ": cannot read; run bench/make-corpus first\n";
      std::exit(1);
    }
    std::string line;
    while (std::getline(in, line)) {
      out.utf8Bytes += line.size() + 1;
      out.lines.push_back(tavrin::utf8ToUtf16(line));
      out.bytes.push_back(line);
    }
    return out;
  }();
  return c;
}

// state.range(0): 0 decodeAppend, 1 ICU alone, 2 decodeAppend with byte offsets.
void BM_DecodeUtf8(benchmark::State& state) {
  const Corpus& c = corpus();
  tavrin::TextDecoder decoder(tavrin::Encoding::Utf8);
  std::u16string out;
  std::vector<uint32_t> offsets;
  for (auto _ : state) {
    for (const auto& line : c.bytes) {
      out.clear();
      if (state.range(0) == 1) {
        decoder.decodeAppendByIcu(line, out);
      } else {
        decoder.decodeAppend(line, out, state.range(0) == 2 ? &offsets : nullptr);
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.utf8Bytes));
}
BENCHMARK(BM_DecodeUtf8)->Arg(0)->Arg(1)->Arg(2);

void BM_FToJ(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& line : c.lines) benchmark::DoNotOptimize(tavrin::FToJ(line));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.utf8Bytes));
}
BENCHMARK(BM_FToJ);

void BM_NormaliseText(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    for (const auto& line : c.lines) benchmark::DoNotOptimize(tavrin::normaliseText(line));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.utf8Bytes));
}
BENCHMARK(BM_NormaliseText);

void BM_SegmentCommand(benchmark::State& state) {
  const Corpus& c = corpus();
  std::unique_ptr<tavrin::Segmenter> segmenter;
  try {
    segmenter =
        std::make_unique<tavrin::Segmenter>(tavrin::Dictionary::load(tavrin::defaultDicDir()));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) {
    for (const auto& line : c.lines) {
      benchmark::DoNotOptimize(tavrin::classic::segmentCommand(*segmenter, line));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.utf8Bytes));
}
BENCHMARK(BM_SegmentCommand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
