// The cost of a large vocabulary: loading the shipped dictionary alone and with a million more
// words (from a word list added with Dictionary::withWordList, and from the folder's own dic.txt),
// adding one word to a dictionary that holds them, and segmenting and tokenising real text with the
// base dictionary and with the million words, through the public API, single thread.
//
// The million words are made up (3 to 6 Han characters of U+4E00..U+9FA5, a fixed seed), so the
// corpus holds almost none of them: what the segmenting figures show is the cost of the larger
// lookup structures on text, not of a different cut. Needs bench/corpus/zh.txt (bench/make-corpus)
// and the shipped dictionary that the build puts beside the executables.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tavrin/tavrin.h"
#include "utf8_corpus.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// A folder with a copy of the shipped images and, as its dic.txt, the million words; words.txt
// beside it holds the same list. Removed at exit.
struct MillionWords {
  fs::path dir;
  fs::path list;
  std::size_t words = 1000000;

  MillionWords() {
    std::string pattern = (fs::temp_directory_path() / "tavrin-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    std::mt19937 rng(20);
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
      for (std::size_t n = 3 + rng() % 4; n > 0; --n) {
        const char32_t c = 0x4E00 + rng() % (0x9FA5 - 0x4E00 + 1);
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
      }
      if (i % 3 != 0) text += ' ' + std::to_string(1 + i % 50000);
      text += '\n';
    }
    list = dir / "words.txt";
    std::ofstream(list, std::ios::binary) << text;
    const fs::path folder = dir / "dic";
    fs::create_directory(folder);
    for (const char* file : {"m.dat", "key.dat", "freq.dat"}) {
      fs::copy_file(fs::path(TAVRIN_DIC_DIR) / file, folder / file);
    }
    std::ofstream(folder / "dic.txt", std::ios::binary) << text;
  }
  ~MillionWords() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

const MillionWords& millionWords() {
  static const MillionWords m;
  return m;
}

void BM_LoadBase(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Dictionary::load(TAVRIN_DIC_DIR));
}
BENCHMARK(BM_LoadBase)->Unit(benchmark::kMillisecond);

void BM_LoadBasePlusMillionFromList(benchmark::State& state) {
  const fs::path list = millionWords().list;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Dictionary::load(TAVRIN_DIC_DIR).withWordList(list));
  }
}
BENCHMARK(BM_LoadBasePlusMillionFromList)->Unit(benchmark::kMillisecond);

void BM_LoadFolderWithMillionInDicTxt(benchmark::State& state) {
  const fs::path folder = millionWords().dir / "dic";
  for (auto _ : state) benchmark::DoNotOptimize(Dictionary::load(folder));
}
BENCHMARK(BM_LoadFolderWithMillionInDicTxt)->Unit(benchmark::kMillisecond);

// One word added at run time: a new dictionary that shares the images, with its own copy of the
// words beside them and its fast lookup built anew. Arg: 0 the base dictionary, 1 with the million.
void BM_AddOneWord(benchmark::State& state) {
  const Dictionary base = state.range(0) == 0
                              ? Dictionary::load(TAVRIN_DIC_DIR)
                              : Dictionary::load(TAVRIN_DIC_DIR).withWordList(millionWords().list);
  const std::vector<UserWord> word = {{"雪王奶茶", 100, ""}};
  for (auto _ : state) benchmark::DoNotOptimize(base.withWords(word));
}
BENCHMARK(BM_AddOneWord)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every line once per iteration with the base dictionary (arg 0) or the base and the million words
// (arg 1); the first pass warms the segmenter up.
template <typename Document>
void overCorpus(benchmark::State& st, Document document) {
  const bench::Utf8Corpus& c = bench::utf8Corpus();
  if (!c.error.empty()) {
    st.SkipWithError(c.error.c_str());
    return;
  }
  const Dictionary dictionary =
      st.range(0) == 0 ? Dictionary::load(TAVRIN_DIC_DIR)
                       : Dictionary::load(TAVRIN_DIC_DIR).withWordList(millionWords().list);
  Segmenter segmenter(dictionary);
  for (const std::string& line : c.lines) document(segmenter, line);
  for (auto _ : st) {
    for (const std::string& line : c.lines) document(segmenter, line);
  }
  const double bytes = static_cast<double>(st.iterations()) * c.bytes;
  st.SetBytesProcessed(static_cast<int64_t>(bytes));
  st.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
}

void BM_ClassicItems(benchmark::State& st) {
  Items items;
  overCorpus(st, [&items](Segmenter& s, const std::string& line) { s.segment(line, items); });
}
BENCHMARK(BM_ClassicItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_IndexTokens(benchmark::State& st) {
  Tokens tokens;
  overCorpus(st,
             [&tokens](Segmenter& s, const std::string& line) { s.tokenize(line, {}, tokens); });
}
BENCHMARK(BM_IndexTokens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QueryTokens(benchmark::State& st) {
  const TokenOptions query{TokenMode::Query, false};
  Tokens tokens;
  overCorpus(st, [&](Segmenter& s, const std::string& line) { s.tokenize(line, query, tokens); });
}
BENCHMARK(BM_QueryTokens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrin

BENCHMARK_MAIN();
