/*
 * Runs the segmenter over the pages of one chunk of a WARC file and gathers the results in a
 * single string, with counts and the problems met. warcChunk() and warcFileChunk() differ only in
 * where the input comes from, bytes or a file; readChunk() does the work for both. warcCutPoint()
 * serves the step before, finding where a block can be divided.
 */
#include "warc_chunks.h"

#include "tavrin/output.h"
#include "warc/gzip_members.h"
#include "warc/payload_document.h"
#include "warc/record_json.h"
#include "warc/warc_reader.h"

namespace tavrin::python {

namespace {

WarcChunkResult readChunk(Segmenter& segmenter, std::unique_ptr<warc::WarcInput> input,
                          WarcOutput output, const TokenOptions& options) {
  WarcChunkResult result;
  ChunkResult& r = result.chunk;
  // The callback writes into `result` by reference, so `result` has to be declared before the
  // reader and outlive it.
  warc::WarcReader reader(std::move(input), [&](const warc::WarcProblem& p) {
    result.problems.emplace_back(p.offset, p.message);
  });
  // These four are reused from record to record and never cleared here, so the loop relies on each
  // call that fills them to replace what they held.
  warc::WarcRecord record;
  PageText page;
  Items items;
  Tokens tokens;
  while (reader.next(record)) {
    warc::readPayload(record.payload, record.contentType, page);
    const bool html = warc::holdsHtml(record.contentType);
    switch (output) {
      case WarcOutput::SegmentJson:
        segmenter.segment(page, items);
        appendJsonItems(r.output, items);
        // Has to follow the items: it adds the record's fields to the JSON just appended and
        // closes it, and the newline then ends that record's line.
        warc::closeWithRecordFields(r.output, record.targetUri, record.recordId, page, html);
        r.output += '\n';
        break;
      case WarcOutput::TokenizeJson:
        segmenter.tokenize(page, options, tokens);
        appendJsonTokens(r.output, tokens);
        warc::closeWithRecordFields(r.output, record.targetUri, record.recordId, page, html);
        r.output += '\n';
        break;
      case WarcOutput::PackedItems:
        segmenter.segment(page, items);
        // The counts are what divides the packed text into pages again: with counts 3 and 2, the
        // first three lines are the first page's and the next two the second's.
        r.itemCounts.push_back(static_cast<uint32_t>(items.size()));
        for (const auto* list : {&items.words, &items.runs}) {
          for (std::string_view item : *list) {
            r.output += item;
            r.output += '\n';
          }
        }
        break;
    }
    // Counts records, not lines of text: a page packed as five items adds one, and a page with
    // several invalid sequences adds one to linesWithBadBytes.
    ++r.lines;
    if (page.invalidSequences != 0) ++r.linesWithBadBytes;
  }
  return result;
}

}  // namespace

WarcChunkResult warcChunk(Segmenter& segmenter, std::string_view bytes, uint64_t baseOffset,
                          WarcOutput output, const TokenOptions& options) {
  return readChunk(segmenter, warc::WarcInput::fromBytes(bytes, baseOffset), output, options);
}

WarcChunkResult warcFileChunk(Segmenter& segmenter, const std::string& path, uint64_t baseOffset,
                              WarcOutput output, const TokenOptions& options) {
  return readChunk(segmenter, warc::WarcInput::openFile(path, baseOffset), output, options);
}

// The caller says whether the block is gzip; the bytes are not examined here to find out.
std::size_t warcCutPoint(std::string_view block, bool gzip, std::size_t from) {
  return gzip ? warc::lastWarcMember(block, from) : warc::lastWarcRecord(block, from);
}

}  // namespace tavrin::python
