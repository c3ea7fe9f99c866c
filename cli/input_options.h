// The options that every subcommand reading documents shares (the input files, --encoding, --html
// and -j/--jobs), how they settle the way documents are read, and the one warning printed at the
// end about lines that held bad bytes.
//
// Documents are read one of two ways. UTF-8 and GBK go to the Segmenter as the bytes they are
// (the byte path, the fastest). Any other encoding, `--encoding auto` that does not settle on
// UTF-8, and HTML go through tavrin::readPage (the page path): decoded, HTML text extracted, and
// offsets taken back into the bytes. With --html every input file is one document.
//
// Ownership: the options belong to the subcommand. Thread safety: settled on the main thread
// before the documents are read; read-only afterwards, on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/document_pipeline.h"
#include "tavrin/page.h"
#include "tavrin/tavrin.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace tavrin::cli {

struct InputOptions {
  std::vector<std::string> files;  // empty or "-": standard input
  std::string encodingName;        // as given: a name that ICU knows, or "auto"; empty: not given
                                   // (utf-8, or auto with --html)
  bool html = false;               // every input file is one HTML page
  unsigned threads = 0;            // 0: all cores
  bool warc = false;  // the files are WARC files: one document per record (cli/warc_documents.h)

  // Settled by settleEncoding():
  Encoding encoding = Encoding::Utf8;  // the byte path's encoding
  std::string pageEncoding;            // non-empty: the page path, with this encoding (or "auto")
  std::string runEncoding = "UTF-8";   // what the whole run is read in, for messages and JSON
  EncodingSource runSource = EncodingSource::Given;

  bool pagePath() const { return !pageEncoding.empty(); }
  // Whether JSON output names each document's encoding: with --encoding auto and with --html.
  bool reportsEncoding() const;
  PageOptions pageOptions() const;
};

// Adds FILE..., --encoding ENC, --html, --warc and -j,--jobs N to the subcommand; `jobsHelp`
// describes -j for it. Returns the --warc option, for the subcommand's options that exclude it.
CLI::Option* addInputOptions(CLI::App& command, InputOptions& options, const std::string& jobsHelp);

// Settles how the documents are read (see the top of this file). In line mode, "auto" is settled
// once for the run from the first 64 KiB of the first input, with a warning on standard error
// when that was a guess. Returns false, with the reason printed, when the documents cannot be
// read so: an encoding such as UTF-16 whose lines cannot be cut at LF bytes, in line mode.
bool settleEncoding(const char* command, InputOptions& options, DocumentReader& reader,
                    bool wholeDocuments);

// The pipeline settings that the options ask for.
PipelineOptions pipelineOptions(const InputOptions& options);

// "tavrin: warning: N lines had bytes that are not valid ..." on standard error, when N > 0; when
// `start` (the input's first bytes, the sample `--encoding auto` reads: DocumentReader::
// keptStart()) looks like another encoding to ICU's detector, it names it; else when
// `firstBadLine` does.
void warnBadLines(uint64_t lines, const InputOptions& options, std::string_view start,
                  std::string_view firstBadLine);

// The warning for a document whose encoding was a guess, and for one with many bad bytes that
// looks like another encoding; `name` names the document.
void warnAboutPage(const PageText& page, const std::string& name);

// For --json output: `out` ends with a JSON object; adds to it the fields of the document's
// encoding ("encoding", "encoding_source") and, for an HTML page, "file", "title" and
// "description".
void appendPageFields(std::string& out, const InputOptions& options, const PageText* page,
                      std::string_view file);

}  // namespace tavrin::cli
