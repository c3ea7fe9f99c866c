// `tavrin build-dic WORDLIST OUTDIR` (or --dic OUTDIR): builds m.dat and key.dat from a UTF-8 word
// list (one word a line, optionally `word frequency [tag]` as in jieba's dict.txt) and reports what
// happened to every line: words added, lines skipped as blank, repeated or not UTF-8, lines of
// several fields that are not `word frequency [tag]` (kept whole), words that share bucket and key
// with an earlier different word (the dictionary cannot tell them apart), and words that did not
// fit. An empty dic.txt is written
// beside them; an existing dic.txt holds the user's own words and is kept.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "cli/commands.h"
#include "cli/document_reader.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

namespace {

struct BuildDicOptions {
  std::string wordList;
  std::string outDir;
};

// How many examples of each kind of skipped line the report names.
constexpr std::size_t kExamples = 5;

std::string quote(const std::string& name) {
  return "'" + name + "'";
}

int runBuildDic(const BuildDicOptions& options) {
  // The whole list first, so that an unreadable one writes nothing.
  DocumentReader reader({options.wordList});
  std::string bytes;
  reader.appendRest(bytes);
  reader.finishProgress();
  if (reader.failed()) {
    std::fprintf(stderr, "tavrin: build-dic: nothing was written to %s\n",
                 quote(options.outDir).c_str());
    return 1;
  }

  const std::filesystem::path outDir(options.outDir);
  const std::filesystem::path wordListFile = outDir / "dic.txt";
  DictionaryBuildReport report;
  try {
    report = buildDictionary(bytes, outDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin: build-dic: %s\n", e.what());
    return 1;
  }
  const std::vector<uint32_t>& invalidLines = report.invalidLines;
  const std::size_t invalidCount = invalidLines.size();

  std::printf("%s: built from %s\n", options.outDir.c_str(), options.wordList.c_str());
  std::printf("  words added: %u (%d nodes in use of %d)\n", report.wordsAdded, report.nodesInUse,
              report.nodeCapacity);
  std::printf("  lines skipped as blank: %u\n", report.blankLines);
  std::printf("  lines skipped as repeated: %u\n", report.repeatedLines);
  if (invalidCount > 0) {
    std::printf("  lines skipped as not valid UTF-8: %zu (line", invalidCount);
    for (std::size_t i = 0; i < invalidCount && i < kExamples; ++i) {
      std::printf("%s %u", i == 0 ? "" : ",", invalidLines[i]);
    }
    std::printf("%s)\n", invalidCount > kExamples ? ", ..." : "");
  }
  const std::vector<uint32_t>& malformedLines = report.malformedLines;
  if (!malformedLines.empty()) {
    std::printf("  lines not `word [frequency] [tag]`, each kept whole as one word: %zu (line",
                malformedLines.size());
    for (std::size_t i = 0; i < malformedLines.size() && i < kExamples; ++i) {
      std::printf("%s %u", i == 0 ? "" : ",", malformedLines[i]);
    }
    std::printf("%s)\n", malformedLines.size() > kExamples ? ", ..." : "");
  }
  std::printf(
      "  words not added because they share bucket and key with an earlier different word (a "
      "lookup of either finds both): %zu\n",
      report.collisions.size());
  for (std::size_t i = 0; i < report.collisions.size() && i < kExamples; ++i) {
    std::printf("    %s = %s\n", report.collisions[i].word.c_str(),
                report.collisions[i].earlier.c_str());
  }
  if (report.collisions.size() > kExamples) {
    std::printf("    ... and %zu more\n", report.collisions.size() - kExamples);
  }
  std::printf("  words that did not fit (the node table is full): %u\n", report.wordsNotAdded);
  std::printf("  word frequencies: %s\n",
              report.wroteFrequencies ? "written to freq.dat"
                                      : "none given, so no freq.dat (tokens cut by longest match)");
  if (report.keptWordList) {
    std::printf("  kept the existing %s\n", wordListFile.string().c_str());
  }
  if (invalidCount > 0) {
    std::fprintf(stderr, "tavrin: warning: %zu line%s of %s %s not valid UTF-8 and %s skipped\n",
                 invalidCount, invalidCount == 1 ? "" : "s", options.wordList.c_str(),
                 invalidCount == 1 ? "was" : "were", invalidCount == 1 ? "was" : "were");
  }
  if (!malformedLines.empty()) {
    std::fprintf(stderr,
                 "tavrin: warning: %zu line%s of %s %s not `word [frequency] [tag]` (a second "
                 "field that is not a frequency, or more than three fields); each was kept whole "
                 "as one word\n",
                 malformedLines.size(), malformedLines.size() == 1 ? "" : "s",
                 options.wordList.c_str(), malformedLines.size() == 1 ? "is" : "are");
  }
  if (report.wordsNotAdded > 0) {
    std::fprintf(stderr,
                 "tavrin: build-dic: %u words did not fit: the dictionary holds at most %d "
                 "words\n",
                 report.wordsNotAdded, report.nodeCapacity);
    return 1;
  }
  return 0;
}

}  // namespace

void addBuildDicCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<BuildDicOptions>();
  CLI::App* command =
      app.add_subcommand("build-dic", "Build a dictionary folder from a UTF-8 word list");
  command->footer(
      "Writes m.dat, key.dat, words.txt (the list as given), words.dat (the word store) and an "
      "empty dic.txt (an existing dic.txt is kept) and reports "
      "what happened to the lines of the word list. Exit status 0 when the folder was written "
      "with every word; 1 when the word list cannot be read or the folder's dic.txt could not be "
      "loaded (nothing is written then), the folder or the report cannot be written, or words "
      "did not fit; 2 for a command line that cannot be understood.");
  command
      ->add_option("WORDLIST", options->wordList,
                   "UTF-8 word list, one word a line, optionally `word frequency [tag]` "
                   "(jieba's dict.txt)")
      ->required();
  CLI::Option* outDir = command->add_option("OUTDIR", options->outDir,
                                            "Dictionary folder to write; made when missing");
  command->add_option("--dic", options->outDir, "The same as OUTDIR")
      ->type_name("DIR")
      ->excludes(outDir);
  command->callback([options, &exitStatus] {
    // The folder is never defaulted: writing over the shipped dictionary must be asked for.
    if (options->outDir.empty()) throw CLI::RequiredError("OUTDIR (or --dic DIR)");
    exitStatus = runBuildDic(*options);
  });
}

}  // namespace tavrin::cli
