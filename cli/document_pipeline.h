// The command line's batch engine: lines are read in blocks on one thread, each block is cut into
// its lines and worked on by any of the worker threads, and the batches come out in input order,
// through oneTBB's parallel_pipeline. Every worker thread has its own tavrin::Segmenter; all of
// them share the one read-only dictionary. The reading thread only reads: finding the lines is
// left to the workers, so that it does not limit how many of them keep busy. Batches are kept in a
// pool once written, so that in the steady state no batch, block or output buffer is allocated.
//
// Ownership: the pipeline owns the batches (in flight and pooled) and the per-thread segmenters
// for the length of one run. Thread safety: `work` runs on many threads at once, each call with its
// own batch and its own thread's segmenter; `emit` runs on one thread at a time, in input order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/document_reader.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

struct DocumentBatch {
  std::uint64_t firstDocument = 1;      // 1-based number of the batch's first line among all inputs
  std::uint64_t inputBytesRead = 0;     // bytes of input read when the batch was complete
  LineBlock block;                      // the lines as read, line ends and all
  std::vector<std::string_view> lines;  // the lines in `block`, without their line ends
  std::size_t linesWithBadBytes = 0;
  std::string
      firstBadLine;    // the start of the batch's first line with bad bytes, to name its encoding
  std::string output;  // what the work step wants written, in order
  // Documents too long to hold their output whole, left by the work step to the emit step, which
  // writes them as they are made: the line's index and where in `output` its output goes.
  struct Deferred {
    std::size_t line = 0;
    std::size_t outputAt = 0;
  };
  std::vector<Deferred> deferred;

  // What `tavrin index` hands from the segmenting threads to the one that fills the index: the
  // items' keys (their hashes) grouped by word, each under the line's index in the batch; and the
  // keys of the line being segmented.
  OccurrenceBatch occurrences;
  std::vector<OccurrenceIndex::WordKey> itemKeys;

  std::size_t size() const { return lines.size(); }
  std::string_view line(std::size_t i) const { return lines[i]; }

  // Empties the batch for the next block, keeping its buffers unless one grew far past the usual
  // size (after a very long line), so that the pool does not hold on to it.
  void reset(std::size_t usualBytes);
};

struct PipelineOptions {
  unsigned threads = 1;
  Encoding encoding = Encoding::Utf8;
};

using BatchWork = std::function<void(Segmenter&, DocumentBatch&)>;
using BatchEmit = std::function<void(DocumentBatch&)>;

// Reads every line of `reader`, runs `work` on each batch and `emit` on the batches in input order.
// Returns the number of lines that held bytes not valid in the encoding, as counted by `work` in
// DocumentBatch::linesWithBadBytes (see countBadLine()); `firstBadLine`, when given, receives the
// start of the first of them.
std::uint64_t runDocumentPipeline(DocumentReader& reader, const Dictionary& dictionary,
                                  const PipelineOptions& options, const BatchWork& work,
                                  const BatchEmit& emit, std::string* firstBadLine = nullptr);

// Counts the document `line` just segmented or tokenised by `segmenter` in
// batch.linesWithBadBytes when its bytes held a sequence not valid in the encoding, and keeps the
// start of the batch's first such line.
inline void countBadLine(const Segmenter& segmenter, DocumentBatch& batch, std::string_view line) {
  if (segmenter.invalidSequences() == 0) return;
  if (batch.linesWithBadBytes++ == 0) batch.firstBadLine.assign(line.substr(0, 4096));
}

// The number of threads that -j uses by default: all cores.
unsigned defaultThreadCount();

}  // namespace tavrin::cli
