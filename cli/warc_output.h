// The `--warc` form of the subcommands that print one line per document (segment, tokenize): one
// output line per WARC record that holds a page, in input order. The subcommand says only how one
// document is written; JSON objects then gain the record's "uri" and "record" fields.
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

// Appends what the document gives to `out`, without the line end (a JSON object for --json).
using WarcWriter =
    std::function<void(Segmenter&, std::string_view text, Encoding encoding, std::string& out)>;
// The same for a document longer than kStreamedDocumentBytes, drained as it is made.
using StreamedWarcWriter = std::function<bool(Segmenter&, std::string_view text, Encoding encoding,
                                              std::string& out, const DrainOutput& drain)>;

// Writes every record's line. Plain output puts the record's WARC-Target-URI and a TAB before
// the document's text; JSON adds "uri" and "record". Returns the exit status: 0, or 1 when a
// file could not be read or the output not written.
int writeEachWarcRecord(const char* name, const InputOptions& input, const Dictionary& dictionary,
                        bool json, const WarcWriter& write, const StreamedWarcWriter* streamed);

}  // namespace tavrin::cli
