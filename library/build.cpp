#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "dictionary/builder.h"
#include "dictionary/files.h"
#include "tavrin/tavrin.h"
#include "text/codec.h"

namespace tavrin {

DictionaryBuildReport buildDictionary(std::string_view wordList,
                                      const std::filesystem::path& folder) {
  DictionaryTable table;
  DictionaryBuilder builder(table);
  builder.addWordList(wordList, Encoding::Utf8);

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw DictionaryError(folder.string() + ": " + ec.message());
  writeDictionaryImages(table, folder);
  const std::filesystem::path wordListFile = folder / "dic.txt";
  DictionaryBuildReport report;
  report.keptWordList = std::filesystem::exists(wordListFile);
  if (!report.keptWordList && !std::ofstream(wordListFile, std::ios::binary)) {
    throw DictionaryError(wordListFile.string() + ": cannot be written");
  }

  const BuildReport& built = builder.report();
  report.wordsAdded = built.wordsAdded;
  report.nodesInUse = table.keyNodeCount;
  report.nodeCapacity = kKeyNodeCapacity;
  report.blankLines = built.blankLines;
  report.repeatedLines = built.repeatedLines;
  report.invalidLines = built.invalidLines;
  for (const KeyCollision& c : built.collisions) {
    report.collisions.push_back({utf16ToUtf8(c.word), utf16ToUtf8(c.earlier)});
  }
  report.wordsNotAdded = built.wordsNotAdded;
  return report;
}

}  // namespace tavrin
