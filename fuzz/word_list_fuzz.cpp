// Fuzzes the word-list reader and the dictionary builder: any bytes as a word list (UTF-8 or GBK,
// with or without the byte order mark) are cut into lines and built into a table. What must hold:
// nothing crashes; the word of every line (its first field in a `word frequency [tag]` line, else
// the line) is found again by a lookup as text is looked up (normalised, trimmed); the counts add
// up to the lines read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/builder.h"
#include "dictionary/table.h"
#include "dictionary/word_list.h"
#include "text/normalise.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "word_list_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace tavrin;
  if (size == 0) return 0;
  const Encoding withoutMark = (data[0] & 1) ? Encoding::Gbk : Encoding::Utf8;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // The table is reused: clearing its used part is cheaper than a fresh 6.8 MB table each time.
  static DictionaryTable table;
  std::fill(table.bucketHeads.begin(), table.bucketHeads.end(), 0);
  std::fill(table.keyNodes.begin(), table.keyNodes.begin() + table.keyNodeCount + 1, KeyNode{0, 0});
  table.keyNodeCount = 0;

  std::vector<std::u16string> lines;
  uint32_t invalid = 0;
  readWordList(bytes, withoutMark,
               {.onLine = [&](uint32_t, std::u16string_view line) { lines.emplace_back(line); },
                .onInvalidLine = [&](uint32_t) { ++invalid; }});

  DictionaryBuilder builder(table);
  builder.addWordList(bytes, withoutMark);
  const BuildReport& r = builder.report();
  if (r.invalidLines.size() != invalid) fail("invalid lines counted differently");
  if (r.wordsAdded + r.blankLines + r.repeatedLines + r.collisions.size() + r.wordsNotAdded +
          r.alreadyInTable !=
      lines.size()) {
    fail("the report does not account for every line");
  }
  if (static_cast<uint32_t>(table.keyNodeCount) != r.wordsAdded) fail("nodes differ from words");
  for (const std::u16string& line : lines) {
    const std::u16string word = normaliseText(parseWordListLine(line).word);
    if (!trimSpaces(word).empty() && table.hmx(word, wordTag) == 0) {
      fail("a word of the list is not found after building");
    }
  }
  return 0;
}
