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
#include "cli/warc_output.h"
#include "tavrin/output.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

namespace {

// The parser writes into these fields through references, and runSegment reads them once parsing
// is over.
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
                             const InputOptions& input, bool& writeFailed) {
  // The whole input is gathered in one string, because the classic output is made for a single
  // document.
  std::string bytes;
  reader.appendRest(bytes);
  if (!reader.openedAny()) return 0;  // each unreadable input has been reported
  Segmenter segmenter(dictionary);
  std::uint64_t badLines = 0;
  classic::ClassicOutput result;
  // A page is first turned into text by readPage and segmented as UTF-8; other input goes in as
  // raw bytes with its own encoding.
  if (input.pagePath()) {
    const PageText page = readPage(bytes, input.pageOptions());
    warnAboutPage(page, "the input");
    result = classic::segmentCommand(segmenter, page.text, Encoding::Utf8);
    // A page counts as one bad line however many invalid sequences it holds: 0 gives 0, 7 gives 1.
    badLines = page.invalidSequences != 0 ? 1 : 0;
  } else {
    result = classic::segmentCommand(segmenter, bytes, input.encoding);
    // The lines are counted in a separate step, which is skipped when the segmenter met no invalid
    // sequence.
    badLines = segmenter.invalidSequences() != 0 ? countBadLines(bytes, input.encoding) : 0;
  }
  writeFailed = !writeOut(result.outputText);
  // Progress is ended before the status text goes to standard error, so that the two do not share
  // a line.
  reader.finishProgress();
  std::fprintf(stderr, "%s\n", result.statusText.c_str());
  return badLines;
}

// Loads the dictionary, builds one writer for each kind of input and passes them to the function
// that runs over that input, whose result becomes the exit status. The writers refer to locals of
// this function, so they must not be kept after it returns.
int runSegment(const SegmentOptions& options) {
  const std::optional<Dictionary> dictionary =
      loadCommandDictionary(options.dic, options.userDicts);
  if (!dictionary) return kDictionaryExitStatus;
  // A changeable copy, since the options arrive const. The writers capture it by reference and so
  // see the settled encoding; a capture by value would freeze what the command line gave.
  InputOptions input = options.input;  // settled by runOverInput before any document is read
  const bool json = options.json;
  const DocumentWriter write = [&input, json](Segmenter& segmenter, std::string_view document,
                                              std::string& out) {
    // One result object per worker thread, reused for every document it segments.
    thread_local Items items;
    segmenter.segment(document, items, input.encoding);
    if (json) {
      appendJsonItems(out, items);
      // A plain line has no page and no file name, hence the null pointer and the empty name.
      if (input.reportsEncoding()) appendPageFields(out, input, nullptr, {});
    } else {
      appendPlainItems(out, items);
    }
  };
  const PageWriter writePage = [&input, json](Segmenter& segmenter, const PageText& page,
                                              std::string_view file, std::string& out) {
    // A thread_local belongs to the lambda it is declared in, so this object is separate from the
    // one in the line writer.
    thread_local Items items;
    // The page already carries decoded text, so no encoding is passed, unlike in the line writer.
    segmenter.segment(page, items);
    if (json) {
      appendJsonItems(out, items);
      if (input.reportsEncoding()) appendPageFields(out, input, &page, file);
    } else {
      appendPlainItems(out, items);
    }
  };
  // WARC input takes its own way out before runOverInput is reached, so options.whole and
  // options.classic play no part in it. The null argument stands where tokenize passes a streamed
  // writer.
  if (input.warc) {
    const WarcWriter warcWrite = [json](Segmenter& segmenter, const PageText& page,
                                        std::string& out) {
      thread_local Items items;
      segmenter.segment(page, items);
      if (json) {
        appendJsonItems(out, items);
      } else {
        appendPlainItems(out, items);
      }
    };
    return writeEachWarcRecord("segment", input, *dictionary, json, warcWrite, nullptr);
  }
  const DocumentWriters writers{write, writePage, nullptr};
  // Both --whole and --classic ask for the input as one document, so either sets this argument.
  return runOverInput("segment", input, options.whole || options.classic,
                      [&](DocumentReader& reader, bool& writeFailed, std::string& firstBadLine) {
                        // The order of the tests settles combined options: --classic comes before
                        // --html, and --html before --whole. A page under --classic is handled
                        // inside segmentClassic.
                        if (options.classic)
                          return segmentClassic(reader, *dictionary, input, writeFailed);
                        if (input.html)
                          return writeEachPage(reader, *dictionary, input, writePage, writeFailed);
                        if (options.whole)
                          return writeWhole(reader, *dictionary, input, writers, writeFailed);
                        return writeEachLine(reader, *dictionary, input, writers, writeFailed,
                                             firstBadLine);
                      });
}

}  // namespace

// Declares the options and leaves the work to a callback that the parser runs. exitStatus is held
// by reference and must outlive the parsing.
void addSegmentCommand(CLI::App& app, int& exitStatus) {
  // Shared, because the parser keeps references to the fields after this function has returned;
  // the callback's copy of the pointer keeps them alive.
  auto options = std::make_shared<SegmentOptions>();
  CLI::App* command = app.add_subcommand("segment", "Segment text, one document per input line");
  command->footer(
      "Every input line is one document, and one line is written for it, in input order: the "
      "words found, then the runs, separated by one space. A line ends at CR LF, LF or a lone CR; "
      "with --html, every input file is one page. "
      "Output is UTF-8. "
      "With --warc every page of the WARC files is one document, its line led by its URI and a TAB "
      "(--json: \"uri\" and \"record\" fields); damaged records are warnings. "
      "Exit status 0 when all is done; 1 when an input cannot be read (the "
      "others are still done) or the output cannot be written; 2 when the dictionary cannot be "
      "loaded or the command line cannot be understood.");
  addDictionaryOption(*command, options->dic, options->userDicts);
  CLI::Option* json =
      command->add_flag("--json", options->json,
                        "Write one JSON object {\"words\":[...],\"runs\":[...]} per document (with "
                        "--encoding auto or --html also \"encoding\" and \"encoding_source\"; "
                        "with --html \"file\", \"title\" and \"description\")");
  CLI::Option* whole =
      command->add_flag("--whole", options->whole, "Treat the whole input as one document");
  // The parser refuses --classic together with --json, since segmentClassic does not look at the
  // json flag.
  CLI::Option* classic =
      command
          ->add_flag("--classic", options->classic,
                     "Treat the whole input as one document and print exactly the window's "
                     "output text (CR LF line breaks) on stdout and its status text on stderr")
          ->excludes(json);
  // The exclusions are chained on the option that addInputOptions returns, so they apply to that
  // one and not to every input option.
  addInputOptions(*command, options->input,
                  "Number of threads (default: all cores); output order is kept")
      ->excludes(whole)
      ->excludes(classic);
  command->callback([options, &exitStatus] { exitStatus = runSegment(*options); });
}

}  // namespace tavrin::cli
