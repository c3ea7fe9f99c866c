// The ways a subcommand that prints one result per document reads its input: line mode (every
// input line a document, one output line each, in input order, through the parallel pipeline),
// whole mode (the whole input one document) and page mode (--html: every input file one page,
// through a pipeline of pages). The subcommand says only how one document is written.
//
// Ownership: none beyond one call. Thread safety: `write` runs on many threads at once, each call
// with its own thread's segmenter and its own output buffer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/document_reader.h"
#include "cli/input_options.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

// Appends what one document gives to `out`, without the line end, using the segmenter for it (so
// that Segmenter::invalidSequences() afterwards tells whether the document held bad bytes).
using DocumentWriter = std::function<void(Segmenter&, std::string_view document, std::string& out)>;

// For documents longer than kStreamedDocumentBytes, when a subcommand's output for one could be
// many times the document (tokens): appends what the document gives to `out` as it is made,
// calling drain(out) whenever `out` holds more than kDrainBytes, so that the output of one huge
// document is never held whole. Returns false when it stopped because drain() failed.
using DrainOutput = std::function<bool(std::string& out)>;
using StreamedDocumentWriter = std::function<bool(Segmenter&, std::string_view document,
                                                  std::string& out, const DrainOutput& drain)>;
constexpr std::size_t kStreamedDocumentBytes = std::size_t{8} << 20;
constexpr std::size_t kDrainBytes = std::size_t{1} << 20;

// What one document read through the page path (tavrin::readPage) gives, as DocumentWriter;
// `file` names the input for an HTML page, else it is empty.
using PageWriter =
    std::function<void(Segmenter&, const PageText& page, std::string_view file, std::string& out)>;

// The same as PageWriter for a document longer than kStreamedDocumentBytes on the page path,
// draining `out` as StreamedDocumentWriter does.
using StreamedPageWriter = std::function<bool(Segmenter&, const PageText& page, std::string& out,
                                              const DrainOutput& drain)>;

// The ways a subcommand writes a document: `bytes` on the byte path, `page` on the page path
// (see cli/input_options.h), `streamed` and `streamedPage` (optional) for long documents on each.
struct DocumentWriters {
  DocumentWriter bytes;
  PageWriter page;
  const StreamedDocumentWriter* streamed = nullptr;
  const StreamedPageWriter* streamedPage = nullptr;
};

// Line mode. Returns the number of lines that held bytes not valid in the encoding, and the start
// of the first of them in firstBadLine; sets writeFailed when standard output could not take
// everything. With `streamed` (`streamedPage` on the page path), documents longer than
// kStreamedDocumentBytes are written through it, in input order, on the writing thread.
std::uint64_t writeEachLine(DocumentReader& reader, const Dictionary& dictionary,
                            const InputOptions& input, const DocumentWriters& write,
                            bool& writeFailed, std::string& firstBadLine);

// Whole mode: the rest of the input as one document, one output line; none when no input could be
// read. Returns the number of input lines that held bad bytes.
std::uint64_t writeWhole(DocumentReader& reader, const Dictionary& dictionary,
                         const InputOptions& input, const DocumentWriters& write,
                         bool& writeFailed);

// --html: every input one page, one output line each, in input order (pages are worked on by
// -j threads at once). Warns about each page whose encoding was a guess or that held bad bytes;
// returns 0 (no line count).
std::uint64_t writeEachPage(DocumentReader& reader, const Dictionary& dictionary,
                            const InputOptions& input, const PageWriter& write, bool& writeFailed);

// One page of --html on its way through runPagePipeline().
struct PageJob {
  std::string name;   // the input's name, for messages and "file"
  std::string bytes;  // as read; freed once the page is read
  PageText page;
  std::string out;                             // what the work step wants written
  std::vector<OccurrenceIndex::WordKey> keys;  // or indexed
  std::string error;                           // why the page could not be read
};
using PageWork = std::function<void(Segmenter&, PageJob& job)>;
using PageEmit = std::function<void(PageJob& job)>;

// Reads every input whole as one page (input.pageOptions()), runs `work` on each page read, on
// -j threads at once with each thread's own segmenter, then `emit` on the pages in input order on
// one thread at a time, after warning about the page (warnAboutPage). A page that cannot be read
// is reported by name and skipped, and the reader marked failed.
void runPagePipeline(DocumentReader& reader, const Dictionary& dictionary,
                     const InputOptions& input, const PageWork& work, const PageEmit& emit);

// The number of lines (cut at LF) of `bytes` that hold a sequence not valid in the encoding.
std::uint64_t countBadLines(std::string_view bytes, Encoding encoding);

// The frame of a subcommand that reads documents: makes the reader over input.files, settles the
// encoding (settleEncoding; `wholeDocuments` for --whole and the like), runs `body` (which
// returns the number of lines with bad bytes, sets writeFailed and may keep the first bad line),
// reports an error it throws as "tavrin: NAME: ...", warns about bad lines, and returns the exit
// status: 0, or 1 when an input could not be read, the output not written or `body` failed.
using InputBody = std::function<std::uint64_t(DocumentReader& reader, bool& writeFailed,
                                              std::string& firstBadLine)>;
int runOverInput(const char* name, InputOptions& input, bool wholeDocuments, const InputBody& body);

// Writes bytes to standard output; false when not all of them could be written.
bool writeOut(std::string_view bytes);

}  // namespace tavrin::cli
