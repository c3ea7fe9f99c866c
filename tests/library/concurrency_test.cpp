// Many threads sharing one dictionary, each with its own segmenter, over real text with the
// shipped dictionary: every thread gets exactly what one thread alone gets. `make test` also runs
// this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

std::vector<std::string> sampleLines() {
  std::ifstream in(TAVRIN_SAMPLE_TEXT);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Everything a segmenter gives for the lines, in one string.
std::string digest(Segmenter& segmenter, const std::vector<std::string>& lines) {
  std::string out;
  const TokenOptions whole{TokenMode::Index, true};
  for (const std::string& line : lines) {
    const Items items = segmenter.segment(line);
    for (std::string_view w : items.words) out.append(w).push_back(' ');
    for (std::string_view r : items.runs) out.append(r).push_back('|');
    for (const Token& t : segmenter.tokenize(line, whole)) {
      out.append(t.text).append(std::to_string(t.position)).append(std::to_string(t.start));
    }
  }
  return out;
}

TEST(Concurrency, ThreadsShareOneDictionary) {
  const std::vector<std::string> lines = sampleLines();
  ASSERT_FALSE(lines.empty()) << TAVRIN_SAMPLE_TEXT;
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter alone(dictionary);
  const std::string expected = digest(alone, lines);

  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < got.size(); ++k) {
    threads.emplace_back([&, k] {
      // Each thread also makes its own copy of the dictionary handle, as a pool of workers does.
      const Dictionary mine = dictionary;
      Segmenter segmenter(mine);
      for (int round = 0; round < 3; ++round) got[k] = digest(segmenter, lines);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& g : got) EXPECT_EQ(g, expected);
}

// One stop-word list and the pinyin transliterator (built once, cloned per thread) shared by
// threads that start together.
TEST(Concurrency, ThreadsShareStopWordsAndPinyin) {
  const std::vector<std::string> lines = sampleLines();
  ASSERT_FALSE(lines.empty()) << TAVRIN_SAMPLE_TEXT;
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  const auto stopWords = StopWords::fromWords({"的", "了", "是", "在", "和"});
  TokenOptions options;
  options.stopWords = stopWords.get();
  options.pinyin = true;
  const auto tokensOf = [&](Segmenter& segmenter) {
    std::string out;
    for (const std::string& line : lines) {
      for (const Token& t : segmenter.tokenize(line, options)) {
        out.append(t.text).append(std::to_string(t.position)).push_back(' ');
      }
    }
    return out;
  };
  std::vector<std::string> got(8);
  std::vector<std::thread> threads;
  for (std::size_t k = 0; k < got.size(); ++k) {
    threads.emplace_back([&, k] {
      Segmenter segmenter(dictionary);
      got[k] = tokensOf(segmenter);
    });
  }
  for (std::thread& t : threads) t.join();
  Segmenter alone(dictionary);
  const std::string expected = tokensOf(alone);
  EXPECT_NE(expected.find("beijingdaxue"), std::string::npos);
  for (const std::string& g : got) EXPECT_EQ(g, expected);
}

}  // namespace
}  // namespace tavrin
