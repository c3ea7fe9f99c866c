// tavrin-dicgen: the build's dictionary tool.
//   tavrin-dicgen WORDLIST OUTDIR   builds m.dat and key.dat in OUTDIR from a word list (UTF-8, or
//                                   any list opening with the UTF-8 byte order mark), as the build
//                                   does for data/base_words.txt, and prints a one-line summary.
//   tavrin-dicgen --show [DICDIR]   loads a dictionary folder (default: dic beside this program)
//                                   and prints its figures and any warnings.
// Exit status 0 on success, 1 when the list or the folder could not be read or written.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "dictionary/builder.h"
#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "dictionary/word_list.h"

namespace {

int build(const char* wordList, const char* outDir) {
  auto table = std::make_unique<tavrin::DictionaryTable>();
  tavrin::DictionaryBuilder builder(*table);
  builder.addWordList(tavrin::readFileBytes(wordList), tavrin::Encoding::Utf8);
  const tavrin::BuildReport& r = builder.report();
  for (const uint32_t line : r.invalidLines) {
    std::fprintf(stderr, "tavrin-dicgen: %s: line %u is not valid UTF-8; skipped\n", wordList,
                 line);
  }
  tavrin::writeDictionaryImages(*table, outDir);
  std::printf(
      "tavrin-dicgen: %s: %u words added (%d nodes), %u repeated, %zu sharing bucket and key "
      "with an earlier word, %u blank, %u not added (full), %zu invalid lines\n",
      wordList, r.wordsAdded, table->keyNodeCount, r.repeatedLines, r.collisions.size(),
      r.blankLines, r.wordsNotAdded, r.invalidLines.size());
  return 0;
}

int show(const std::filesystem::path& dicDir) {
  auto table = std::make_unique<tavrin::DictionaryTable>();
  const auto start = std::chrono::steady_clock::now();
  const tavrin::LoadReport r = tavrin::loadDictionary(*table, dicDir);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  std::printf(
      "dictionary %s: %d base words, %u added from dic.txt, %d of %d nodes in use (%.1f ms)\n",
      dicDir.c_str(), r.baseNodeCount, r.listWordsAdded, table->keyNodeCount,
      tavrin::kKeyNodeCapacity, took.count());
  for (const auto& w : r.warnings) std::printf("warning: %s\n", w.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && argc <= 3 && std::strcmp(argv[1], "--show") == 0) {
      return show(argc == 3 ? std::filesystem::path(argv[2]) : tavrin::defaultDicDir());
    }
    if (argc == 3 && argv[1][0] != '-') return build(argv[1], argv[2]);
    std::fprintf(stderr,
                 "usage: tavrin-dicgen WORDLIST OUTDIR\n       tavrin-dicgen --show [DICDIR]\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin-dicgen: %s\n", e.what());
    return 1;
  }
}
