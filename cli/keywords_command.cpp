// `tavrin keywords [FILE...]`: the keywords of each input line (one document a line, or the whole
// input with --whole), as jieba.analyse gives them: TF-IDF (the default) or TextRank (--textrank),
// at most -k N of them, optionally only words of the tags of --allow-pos. One output line per
// document, in input order: the keywords separated by one space, or with --json
// {"keywords":[{"word":..,"weight":..},...]} (with --with-tags also "tag").
#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/dictionary_option.h"
#include "cli/standard_output.h"
#include "tavrin/keywords.h"
#include "tavrin/output.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

namespace {

// Filled by CLI11 during parsing, then read by runKeywords(). idf and stopWords hold file paths,
// not entries; with an empty idf, setIdfFile() is not called.
struct KeywordsOptions {
  std::vector<std::string> files;
  std::string dic;
  std::vector<std::string> userDicts;
  std::size_t count = 20;
  bool json = false;
  bool textRank = false;
  std::string allowPos;  // comma-separated tags
  bool withTags = false;
  bool whole = false;
  std::string idf;
  std::vector<std::string> stopWords;
};

// Splits at commas, trims spaces (not tabs) around each piece and drops empty pieces, so "ns, n,,v
// " gives ns, n and v. An empty list gives no tags.
std::vector<std::string> tagsOf(const std::string& list) {
  std::vector<std::string> tags;
  std::stringstream in(list);
  for (std::string tag; std::getline(in, tag, ',');) {
    while (!tag.empty() && tag.back() == ' ') tag.pop_back();
    while (!tag.empty() && tag.front() == ' ') tag.erase(tag.begin());
    if (!tag.empty()) tags.push_back(tag);
  }
  return tags;
}

// Adds one line even when there are no keywords, an empty one or {"keywords":[]}, which keeps
// output lines matched to documents. withTags should be the setting the keywords were extracted
// with, as tags are written without a check.
void appendKeywords(std::string& out, const std::vector<Keyword>& keywords, bool json,
                    bool withTags) {
  if (!json) {
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      if (i > 0) out += ' ';
      out += keywords[i].word;
      if (withTags) {
        out += '/';
        out += keywords[i].tag;
      }
    }
    out += '\n';
    return;
  }
  out += "{\"keywords\":[";
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    if (i > 0) out += ',';
    out += "{\"word\":";
    appendJsonString(out, keywords[i].word);
    if (withTags) {
      out += ",\"tag\":";
      appendJsonString(out, keywords[i].tag);
    }
    // The shortest text that reads back as the same double, as Python and JavaScript write it.
    char weight[32];
    // The shortest form of a double takes at most 24 characters, so 32 are enough and the error
    // code needs no test. to_chars writes no terminating zero, hence the append up to written.ptr.
    const auto written = std::to_chars(weight, weight + sizeof weight, keywords[i].weight);
    out += ",\"weight\":";
    out.append(weight, written.ptr);
    out += '}';
  }
  out += "]}\n";
}

// Loads the dictionary, IDF table and stop words first, so that a failure there ends the run
// before any output. The inputs are then read one after another, and document() collects the
// result lines in out.
int runKeywords(const KeywordsOptions& options) {
  const std::optional<Dictionary> dictionary =
      loadCommandDictionary(options.dic, options.userDicts);
  if (!dictionary) return kDictionaryExitStatus;
  // Empty at first so that the constructor runs inside the try block, where its exceptions are
  // reported like those of the two loading calls.
  std::optional<KeywordExtractor> extractor;
  try {
    extractor.emplace(*dictionary);
    if (!options.idf.empty()) extractor->setIdfFile(options.idf);
    for (const std::string& file : options.stopWords) extractor->addStopWords(file);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin: %s\n", e.what());
    return kDictionaryExitStatus;
  }
  KeywordOptions keywordOptions;
  keywordOptions.count = options.count;
  keywordOptions.allowedTags = tagsOf(options.allowPos);
  // TF-IDF tags words only when it keeps words of some tags; TextRank always does.
  keywordOptions.withTags =
      options.withTags && (options.textRank || !keywordOptions.allowedTags.empty());
  int status = 0;
  std::string out;
  const auto document = [&](std::string_view text) {
    // getline leaves the CR of a CRLF line end on the line. One CR is removed at most, and with
    // --whole only at the very end of the text.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    const std::vector<Keyword> keywords = options.textRank
                                              ? extractor->textRank(text, keywordOptions)
                                              : extractor->tfidf(text, keywordOptions);
    // Takes the settled withTags, not options.withTags: for TF-IDF without --allow-pos no tags
    // were asked for, so none are written.
    appendKeywords(out, keywords, options.json, keywordOptions.withTags);
    // Checked between documents: once more than 65536 bytes are waiting they are written, so out
    // does not grow with the whole input.
    if (out.size() > (1u << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  };
  const auto read = [&](std::istream& in) {
    if (options.whole) {
      std::ostringstream all;
      // An empty input still makes one document here, while in line mode it makes none.
      all << in.rdbuf();
      document(all.str());
      return;
    }
    // A newline at the end of the input adds no document, but an empty line between others is one
    // and gets its output line.
    for (std::string line; std::getline(in, line);) document(line);
  };
  std::vector<std::string> files = options.files;
  if (files.empty()) files.push_back("-");
  for (const std::string& file : files) {
    if (file == "-") {
      read(std::cin);
      continue;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "tavrin: cannot read %s; the other inputs are still read\n",
                   file.c_str());
      // Remembered rather than returned, so that the files after this one are still processed.
      status = 1;
      continue;
    }
    read(in);
  }
  // Writes what stayed below the block limit, which for a small input is the entire output. A
  // failed flush then gives 1 even when all inputs were read.
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (!flushStandardOutput()) return 1;
  return status;
}

}  // namespace

// The options are shared because CLI11 fills them and runs the callback after this function has
// returned; the callback's copy of the pointer keeps them alive. exitStatus is captured by
// reference, so it must outlive the parsing.
void addKeywordsCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<KeywordsOptions>();
  CLI::App* command = app.add_subcommand(
      "keywords", "The keywords of each line by TF-IDF or TextRank, as jieba.analyse gives them");
  command->footer(
      "Every input line (UTF-8) is one document, and one line is written for it, in input order: "
      "its keywords, the heaviest first, separated by one space. TF-IDF (the default) weighs the "
      "words of two or more characters that are not stop words by how often the document has "
      "them and by the dictionary folder's IDF table (idf.txt, jieba's); --textrank ranks the "
      "words of the tags ns, n, vn and v (or those of --allow-pos) by TextRank over the words "
      "that follow each other. Exit status 0 when all is done; 1 when an input cannot be read "
      "(the others are still done) or the output cannot be written; 2 when the dictionary, the "
      "IDF table or the stop words cannot be loaded or the command line cannot be understood.");
  command->add_option("FILE", options->files, "Input files (default or \"-\": standard input)");
  addDictionaryOption(*command, options->dic, options->userDicts);
  // capture_default_str() shows the value that count holds at this point, 20, as the default in
  // the help text.
  command->add_option("-k,--top", options->count, "At most N keywords per document; 0 for all")
      ->type_name("N")
      ->capture_default_str();
  command->add_flag("--json", options->json,
                    "Write one JSON object {\"keywords\":[{\"word\":..,\"weight\":..},...]} per "
                    "document");
  command->add_flag("--textrank", options->textRank, "Rank by TextRank instead of TF-IDF");
  command
      ->add_option("--allow-pos", options->allowPos,
                   "Only words of these part-of-speech tags, comma-separated (ns,n,vn,v)")
      ->type_name("TAGS");
  command->add_flag("--with-tags", options->withTags,
                    "Give each keyword's tag (word/tag, or \"tag\" in JSON); a word of two tags "
                    "is two keywords. TF-IDF needs --allow-pos for it");
  command->add_option("--idf", options->idf, "Use the IDF table of FILE (`word idf` a line)")
      ->type_name("FILE");
  command
      ->add_option("--stop-words", options->stopWords,
                   "Also leave out the words of FILE (UTF-8, one a line); repeatable")
      ->type_name("FILE");
  command->add_flag("--whole", options->whole, "Treat the whole input as one document");
  command->callback([options, &exitStatus] { exitStatus = runKeywords(*options); });
}

}  // namespace tavrin::cli
