// The lines of bench/corpus/zh.txt (made by bench/make-corpus) as UTF-8, for the benchmarks that
// go through the public API, as an indexer hands text over. Read once per process.
//
// Ownership: what it returns lives until the process ends. Thread safety: call it from the
// benchmark's main thread.
#pragma once

#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace tavrin::bench {

struct Utf8Corpus {
  std::vector<std::string> lines;
  std::size_t bytes = 0;  // of the lines, without their line ends
  std::string error;      // why the file could not be read; empty when it was
};

inline const Utf8Corpus& utf8Corpus() {
  static const Utf8Corpus c = [] {
    Utf8Corpus out;
    const std::string path = std::string(TAVRIN_BENCH_DIR) + "/corpus/zh.txt";
    std::ifstream in(path);
    if (!in) out.error = path + " not found; build it with bench/make-corpus";
    for (std::string line; std::getline(in, line);) {
      out.bytes += line.size();
      out.lines.push_back(std::move(line));
    }
    return out;
  }();
  return c;
}

}  // namespace tavrin::bench
