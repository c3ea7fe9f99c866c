// whm additions per second on the items of a real corpus: every line of bench/corpus/zh.txt (made
// by bench/make-corpus; TAVRIN_CORPUS names another file) is a document, numbered from 1, and each
// of its items is added under that number into a fresh index.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dictionary/text_codec.h"
#include "index/word_index.h"

namespace {

struct Item {
  std::u16string word;
  int32_t pid;
};

std::filesystem::path corpusPath() {
  if (const char* path = std::getenv("TAVRIN_CORPUS")) return path;
  return std::filesystem::path(__FILE__).parent_path() / "corpus" / "zh.txt";
}

bool isSeparator(char16_t c) {
  return c == u' ' || c == u'\t' || (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') ||
         (c >= u'[' && c <= u'`') || (c >= u'{' && c <= u'~') || (c >= 0x3000 && c <= 0x303F) ||
         (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20);
}

// The items of one line: stretches between white space and punctuation.
void addItems(std::u16string_view line, int32_t pid, std::vector<Item>& items) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || isSeparator(line[i])) {
      if (i > start) items.push_back({std::u16string(line.substr(start, i - start)), pid});
      start = i + 1;
    }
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
    std::string line;
    int32_t pid = 0;
    while (std::getline(in, line)) addItems(tavrin::utf8ToUtf16(line), ++pid, out);
    return out;
  }();
  return items;
}

void BM_WhmCorpusItems(benchmark::State& state) {
  const std::vector<Item>& items = corpusItems();
  for (auto _ : state) {
    state.PauseTiming();
    auto index = std::make_unique<tavrin::WordIndex>();
    state.ResumeTiming();
    for (const Item& item : items) index->whm(item.word, item.pid);
    benchmark::DoNotOptimize(index->postingCount());
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(items.size()));
}
BENCHMARK(BM_WhmCorpusItems)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
