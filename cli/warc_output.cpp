/*
 * Writes one line per WARC record to standard output. Worker threads fill batch.output with a
 * batch's finished lines, and the emit step writes the batches in order. A payload over
 * kStreamedDocumentBytes leaves only its index and the place its text belongs; emit later segments
 * it there, between two slices of batch.output, with a segmenter and page of its own. A failed
 * write stops further output but not the reading, and shows in the exit status.
 */
#include "cli/warc_output.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace tavrin::cli {

namespace {

void appendDocument(const WarcWriter& write, Segmenter& segmenter, const WarcDocument& d,
                    const PageText& page, bool json, std::string& out) {
  if (!json) {
    out += d.uri;
    out += '\t';
  }
  write(segmenter, page, out);
  // This comes after the writer has finished, since the fields replace the closing brace that the
  // object in `out` ends with.
  if (json) closeWithRecordFields(out, d, page);
}

bool drainToStdout(std::string& out) {
  const bool written = writeOut(out);
  out.clear();
  return written;
}

}  // namespace

int writeEachWarcRecord(const char* name, const InputOptions& input, const Dictionary& dictionary,
                        bool json, const WarcWriter& write, const StreamedWarcWriter* streamed) {
  std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 20);
  bool writeFailed = false;
  auto work = [&](Segmenter& segmenter, WarcBatch& batch) {
    // One page per worker thread, its memory reused for every record it reads.
    thread_local PageText page;
    for (std::size_t i = 0; i < batch.size; ++i) {
      const WarcDocument& d = batch.documents[i];
      if (streamed != nullptr && d.payload.size() > kStreamedDocumentBytes) {
        // The position is taken before the line end is appended: with 50 bytes in the output, the
        // streamed text goes in at 50 and the newline at byte 50 follows it.
        batch.deferred.push_back({i, batch.output.size()});
      } else {
        d.readInto(page);
        appendDocument(write, segmenter, d, page, json, batch.output);
        countPage(batch, page);
      }
      batch.output += '\n';
    }
  };
  std::optional<Segmenter> emitSegmenter;  // for the deferred documents, made when one comes
  PageText emitPage;
  std::string streamOut;
  auto emit = [&](WarcBatch& batch) {
    const std::string_view output = batch.output;
    std::size_t written = 0;
    for (const WarcBatch::Deferred& deferred : batch.deferred) {
      if (!writeFailed && !writeOut(output.substr(written, deferred.outputAt - written))) {
        writeFailed = true;
      }
      written = deferred.outputAt;
      if (writeFailed) continue;
      if (!emitSegmenter) emitSegmenter.emplace(dictionary);
      const WarcDocument& d = batch.documents[deferred.document];
      streamOut.clear();
      if (!json) streamOut += d.uri + '\t';
      d.readInto(emitPage);
      // A deferred document is counted here because `work` never read its page.
      countPage(batch, emitPage);
      if (!(*streamed)(*emitSegmenter, emitPage, streamOut, drainToStdout)) {
        writeFailed = true;
        continue;
      }
      // The streamed writer must leave the object's closing brace undrained in streamOut, as the
      // record's fields are put in its place.
      if (json) closeWithRecordFields(streamOut, d, emitPage);
      if (!drainToStdout(streamOut)) writeFailed = true;
    }
    if (!writeFailed && !writeOut(output.substr(written))) writeFailed = true;
  };
  WarcRun run;
  try {
    run = runWarcPipeline(input.files, dictionary, pipelineOptions(input).threads, work, emit);
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "tavrin: %s: %s\n", name, e.what());
    return 1;
  }
  std::fflush(stdout);
  warnAfterWarc(run);
  return run.unreadableFile || writeFailed ? 1 : 0;
}

}  // namespace tavrin::cli
