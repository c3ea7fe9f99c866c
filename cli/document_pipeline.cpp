#include "cli/document_pipeline.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <memory>

namespace tavrin::cli {

namespace {

// A batch ends after this many bytes or lines, whichever comes first: large enough that the
// pipeline's own cost per batch does not show, small enough to keep every thread busy.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
constexpr std::size_t kBatchLines = 2048;
// Batches in flight per thread.
constexpr std::size_t kTokensPerThread = 4;

}  // namespace

unsigned defaultThreadCount() {
  const int n = tbb::info::default_concurrency();
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

std::uint64_t runDocumentPipeline(DocumentReader& reader, const Dictionary& dictionary,
                                  const PipelineOptions& options, const BatchWork& work,
                                  const BatchEmit& emit) {
  const unsigned threads = options.threads > 0 ? options.threads : 1;
  // oneTBB runs no more threads than there are cores, so more tokens would only hold memory.
  const std::size_t tokens = std::min(threads, defaultThreadCount()) * kTokensPerThread;
  tbb::enumerable_thread_specific<std::unique_ptr<Segmenter>> segmenters;
  std::uint64_t nextDocument = 1;
  std::uint64_t badLines = 0;
  bool inputDone = false;

  auto read = [&](tbb::flow_control& control) -> DocumentBatch* {
    if (inputDone) {
      control.stop();
      return nullptr;
    }
    auto batch = std::make_unique<DocumentBatch>();
    batch->firstDocument = nextDocument;
    while (batch->bytes.size() < kBatchBytes && batch->ends.size() < kBatchLines) {
      if (!reader.appendLine(batch->bytes)) {
        inputDone = true;
        break;
      }
      batch->ends.push_back(batch->bytes.size());
    }
    if (batch->ends.empty()) {
      control.stop();
      return nullptr;
    }
    nextDocument += batch->ends.size();
    batch->inputBytesRead = reader.bytesRead();
    return batch.release();
  };

  auto segment = [&](DocumentBatch* batch) -> DocumentBatch* {
    std::unique_ptr<Segmenter>& segmenter = segmenters.local();
    if (!segmenter) segmenter = std::make_unique<Segmenter>(dictionary);
    work(*segmenter, *batch);
    return batch;
  };

  auto write = [&](DocumentBatch* batch) {
    std::unique_ptr<DocumentBatch> owned(batch);
    badLines += batch->linesWithBadBytes;
    emit(*batch);
    reader.reportProgress(batch->inputBytesRead);
  };

  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute([&] {
    tbb::parallel_pipeline(
        tokens,
        tbb::make_filter<void, DocumentBatch*>(tbb::filter_mode::serial_in_order, read) &
            tbb::make_filter<DocumentBatch*, DocumentBatch*>(tbb::filter_mode::parallel, segment) &
            tbb::make_filter<DocumentBatch*, void>(tbb::filter_mode::serial_in_order, write));
  });
  return badLines;
}

}  // namespace tavrin::cli
