// tavrin-dicgen WORDLIST OUTDIR: builds the base dictionary images m.dat and key.dat in OUTDIR from
// a word list (UTF-8, one word per line), as the build does for data/base_words.txt, and prints a
// one-line summary. Exit status 0 when the images were written, 1 otherwise.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "dictionary/builder.h"
#include "dictionary/files.h"
#include "dictionary/word_list.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavrin-dicgen WORDLIST OUTDIR\n");
    return 1;
  }
  try {
    auto table = std::make_unique<tavrin::DictionaryTable>();
    tavrin::DictionaryBuilder builder(*table);
    builder.addWordList(tavrin::readFileBytes(argv[1]), tavrin::WordListEncoding::kUtf8);
    const tavrin::BuildReport& r = builder.report();
    for (const uint32_t line : r.invalidLines) {
      std::fprintf(stderr, "tavrin-dicgen: %s: line %u is not valid UTF-8; skipped\n", argv[1],
                   line);
    }
    tavrin::writeDictionaryImages(*table, argv[2]);
    std::printf(
        "tavrin-dicgen: %s: %u words added (%d nodes), %u repeated, %zu sharing bucket and key "
        "with an earlier word, %u blank, %u not added (full), %zu invalid lines\n",
        argv[1], r.wordsAdded, table->keyNodeCount, r.repeatedLines, r.collisions.size(),
        r.blankLines, r.wordsNotAdded, r.invalidLines.size());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin-dicgen: %s\n", e.what());
    return 1;
  }
}
