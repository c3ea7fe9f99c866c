// The command line's batch engine: lines are read in batches on one thread, each batch is worked on
// by any of the worker threads, and the batches come out in input order, through oneTBB's
// parallel_pipeline. Every worker thread has its own tavrin::Segmenter; all of them share the one
// read-only dictionary.
//
// Ownership: the pipeline owns the batches while they are in flight and the per-thread segmenters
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
  std::uint64_t firstDocument = 1;   // 1-based number of the batch's first line among all inputs
  std::uint64_t inputBytesRead = 0;  // bytes of input read when the batch was complete
  std::string bytes;                 // the lines back to back, without line ends
  std::vector<std::size_t> ends;     // where each line ends in `bytes`
  std::size_t linesWithBadBytes = 0;
  std::string output;  // what the work step wants written, in order

  // What `tavrin index` hands from the segmenting threads to the one that fills the index: per
  // document its item count, and the items' UTF-8 back to back.
  std::vector<uint32_t> itemsPerDocument;
  std::string itemBytes;
  std::vector<std::size_t> itemEnds;

  std::size_t size() const { return ends.size(); }
  std::string_view line(std::size_t i) const {
    const std::size_t from = i == 0 ? 0 : ends[i - 1];
    return std::string_view(bytes).substr(from, ends[i] - from);
  }
};

struct PipelineOptions {
  unsigned threads = 1;
  Encoding encoding = Encoding::Utf8;
};

using BatchWork = std::function<void(Segmenter&, DocumentBatch&)>;
using BatchEmit = std::function<void(DocumentBatch&)>;

// Reads every line of `reader`, runs `work` on each batch and `emit` on the batches in input order.
// Returns the number of lines that held bytes not valid in the encoding, as counted by `work` in
// DocumentBatch::linesWithBadBytes (see countBadLine()).
std::uint64_t runDocumentPipeline(DocumentReader& reader, const Dictionary& dictionary,
                                  const PipelineOptions& options, const BatchWork& work,
                                  const BatchEmit& emit);

// Counts the document just segmented or tokenised by `segmenter` in batch.linesWithBadBytes when
// its bytes held a sequence not valid in the encoding.
inline void countBadLine(const Segmenter& segmenter, DocumentBatch& batch) {
  if (segmenter.invalidSequences() != 0) ++batch.linesWithBadBytes;
}

// The number of threads that -j uses by default: all cores.
unsigned defaultThreadCount();

}  // namespace tavrin::cli
