// `tavrin segment [FILE...]`: every input line is one document; one output line per input line, in
// input order. Plain output lists the word-phase items and then the runs, separated by one space;
// --json writes {"words":[...],"runs":[...]} instead. --whole makes the whole input one document,
// and --classic prints exactly what the window shows (output text on stdout, status on stderr).
#include "frontend/segment_command.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/dictionary_option.h"
#include "cli/document_pipeline.h"
#include "cli/document_reader.h"
#include "cli/document_segmenter.h"
#include "cli/input_options.h"
#include "cli/output_format.h"
#include "cli/text_decoder.h"

namespace tavrin::cli {

namespace {

struct SegmentOptions {
  InputOptions input;
  std::string dic;
  bool json = false;
  bool whole = false;
  bool classic = false;
};

constexpr std::size_t kStdoutBuffer = std::size_t{1} << 20;

bool writeOut(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

// Decodes the whole input, counting the lines that held bad bytes.
std::u16string decodeWhole(const std::string& bytes, InputEncoding encoding,
                           std::uint64_t& badLines) {
  TextDecoder decoder(encoding);
  std::u16string text;
  text.reserve(bytes.size());
  std::size_t from = 0;
  while (from < bytes.size()) {
    std::size_t lf = bytes.find('\n', from);
    const std::size_t to = lf == std::string::npos ? bytes.size() : lf + 1;
    if (decoder.decodeAppend(std::string_view(bytes).substr(from, to - from), text) != 0) {
      ++badLines;
    }
    from = to;
  }
  return text;
}

// Line mode: one output line per input line, through the parallel pipeline.
std::uint64_t segmentLines(DocumentReader& reader, const DictionaryTable& dictionary,
                           const SegmentOptions& options, bool& writeFailed) {
  const PipelineOptions pipeline = pipelineOptions(options.input);
  const bool json = options.json;
  auto work = [json](DocumentSegmenter& segmenter, DocumentBatch& batch) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (segmenter.segmentBytes(batch.line(i))) ++batch.linesWithBadBytes;
      if (json) {
        appendJsonItems(batch.output, segmenter.state());
      } else {
        appendPlainItems(batch.output, segmenter.state());
      }
      batch.output += '\n';
    }
  };
  auto emit = [&writeFailed](DocumentBatch& batch) {
    if (!writeFailed && !writeOut(batch.output)) writeFailed = true;
  };
  return runDocumentPipeline(reader, dictionary, pipeline, work, emit);
}

// --whole and --classic: the whole input is one document.
std::uint64_t segmentWhole(DocumentReader& reader, const DictionaryTable& dictionary,
                           const SegmentOptions& options, bool& writeFailed) {
  std::string bytes;
  reader.appendRest(bytes);
  std::uint64_t badLines = 0;
  const std::u16string text = decodeWhole(bytes, options.input.encoding, badLines);
  std::string().swap(bytes);
  std::string out;
  if (options.classic) {
    SegmentState state;
    const SegmentCommandResult result = segmentCommand(dictionary, state, text);
    appendUtf8(out, result.outputText);
    writeFailed = !writeOut(out);
    std::string status;
    appendUtf8(status, result.statusText);
    reader.finishProgress();
    std::fprintf(stderr, "%s\n", status.c_str());
  } else {
    DocumentSegmenter segmenter(dictionary, options.input.encoding);
    segmenter.segmentText(text);
    if (options.json) {
      appendJsonItems(out, segmenter.state());
    } else {
      appendPlainItems(out, segmenter.state());
    }
    out += '\n';
    writeFailed = !writeOut(out);
  }
  return badLines;
}

int runSegment(const SegmentOptions& options) {
  const std::unique_ptr<DictionaryTable> dictionary = loadCommandDictionary(options.dic);
  if (!dictionary) return kDictionaryExitStatus;
  std::setvbuf(stdout, nullptr, _IOFBF, kStdoutBuffer);
  DocumentReader reader(options.input.files);
  bool writeFailed = false;
  std::uint64_t badLines = 0;
  try {
    badLines = options.whole || options.classic
                   ? segmentWhole(reader, *dictionary, options, writeFailed)
                   : segmentLines(reader, *dictionary, options, writeFailed);
  } catch (const std::exception& e) {
    reader.finishProgress();
    std::fflush(stdout);
    std::fprintf(stderr, "tavrin: segment: %s\n", e.what());
    return 1;
  }
  reader.finishProgress();
  warnBadLines(badLines, options.input.encoding);
  // main() reports the failed output.
  return reader.failed() || writeFailed ? 1 : 0;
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
  addDictionaryOption(*command, options->dic);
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
