// The `--warc` form of the subcommands that print one line per document (segment, tokenize): one
// output line per WARC record that holds a page, in input order. The subcommand says only how one
// document is written, from the record's payload read as a page (warc::readPayload); JSON objects
// then gain the page's "encoding" and "encoding_source", the record's "uri" and "record" and, for
// an HTML page, its "title" and "description".
//
// Ownership: none beyond one call. Thread safety: `write` runs on many threads at once, each call
// with its own thread's segmenter and its own output buffer.
#pragma once

#include <string>

#include "cli/document_output.h"
#include "cli/input_options.h"
#include "cli/warc_documents.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

// Appends what the page gives to `out`, without the line end (a JSON object for --json).
using WarcWriter = std::function<void(Segmenter&, const PageText& page, std::string& out)>;
// The same for a payload longer than kStreamedDocumentBytes, drained as it is made.
using StreamedWarcWriter = std::function<bool(Segmenter&, const PageText& page, std::string& out,
                                              const DrainOutput& drain)>;

// Writes every record's line. Plain output puts the record's WARC-Target-URI and a TAB before
// the document's text; JSON adds the fields above. Returns the exit status: 0, or 1 when a
// file could not be read or the output not written.
int writeEachWarcRecord(const char* name, const InputOptions& input, const Dictionary& dictionary,
                        bool json, const WarcWriter& write, const StreamedWarcWriter* streamed);

}  // namespace tavrin::cli
