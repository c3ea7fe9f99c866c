// `tavrin segment [FILE...]`: every input line is one document; one output line per input line, in
// input order. Plain output lists the word-phase items and then the runs, separated by one space;
// --json writes {"words":[...],"runs":[...]} instead. --whole makes the whole input one document,
// and --classic prints exactly what the window shows (output text on stdout, status on stderr).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "classic/classic_output.h"
#include "cli/commands.h"
#include "cli/dictionary_option.h"
#include "cli/document_output.h"
#include "cli/document_reader.h"
#include "cli/input_options.h"
#include "tavrin/output.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

namespace {

struct SegmentOptions {
  InputOptions input;
  std::string dic;
  std::vector<std::string> userDicts;  // --user-dict, in order
  bool json = false;
  bool whole = false;
  bool classic = false;
};

// --classic: the window's output text on stdout, its status line on stderr.
std::uint64_t segmentClassic(DocumentReader& reader, const Dictionary& dictionary,
                             const SegmentOptions& options, bool& writeFailed) {
  std::string bytes;
  reader.appendRest(bytes);
  if (!reader.openedAny()) return 0;  // each unreadable input has been reported
  Segmenter segmenter(dictionary);
  const classic::ClassicOutput result =
      classic::segmentCommand(segmenter, bytes, options.input.encoding);
  const std::uint64_t badLines =
      segmenter.invalidSequences() != 0 ? countBadLines(bytes, options.input.encoding) : 0;
  writeFailed = !writeOut(result.outputText);
  reader.finishProgress();
  std::fprintf(stderr, "%s\n", result.statusText.c_str());
  return badLines;
}

int runSegment(const SegmentOptions& options) {
  const std::optional<Dictionary> dictionary =
      loadCommandDictionary(options.dic, options.userDicts);
  if (!dictionary) return kDictionaryExitStatus;
  const Encoding encoding = options.input.encoding;
  const bool json = options.json;
  const DocumentWriter write = [encoding, json](Segmenter& segmenter, std::string_view document,
                                                std::string& out) {
    // One result object per worker thread, reused for every document it segments.
    thread_local Items items;
    segmenter.segment(document, items, encoding);
    if (json) {
      appendJsonItems(out, items);
    } else {
      appendPlainItems(out, items);
    }
  };
  return runOverInput("segment", options.input, [&](DocumentReader& reader, bool& writeFailed) {
    if (options.classic) return segmentClassic(reader, *dictionary, options, writeFailed);
    if (options.whole) return writeWhole(reader, *dictionary, options.input, write, writeFailed);
    return writeEachLine(reader, *dictionary, options.input, write, writeFailed);
  });
}

}  // namespace

void addSegmentCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<SegmentOptions>();
  CLI::App* command = app.add_subcommand("segment", "Segment text, one document per input line");
  command->footer(
      "Every input line is one document, and one line is written for it, in input order: the "
      "words found, then the runs, separated by one space. A line ends at CR LF, LF or a lone CR. "
      "Output is UTF-8. Exit status 0 when all is done; 1 when an input cannot be read (the "
      "others are still done) or the output cannot be written; 2 when the dictionary cannot be "
      "loaded or the command line cannot be understood.");
  addDictionaryOption(*command, options->dic, options->userDicts);
  CLI::Option* json =
      command->add_flag("--json", options->json,
                        "Write one JSON object {\"words\":[...],\"runs\":[...]} per document");
  command->add_flag("--whole", options->whole, "Treat the whole input as one document");
  command
      ->add_flag("--classic", options->classic,
                 "Treat the whole input as one document and print exactly the window's output "
                 "text (CR LF line breaks) on stdout and its status text on stderr")
      ->excludes(json);
  addInputOptions(*command, options->input,
                  "Number of threads (default: all cores); output order is kept");
  command->callback([options, &exitStatus] { exitStatus = runSegment(*options); });
}

}  // namespace tavrin::cli
