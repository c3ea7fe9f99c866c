#include "cli/document_pipeline.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/info.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace tavrin::cli {

namespace {

// A batch holds this many bytes of whole lines (more for a longer line): large enough that the
// pipeline's own cost per batch does not show, small enough to keep every thread busy.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
// Batches in flight per thread: two keep every thread busy (as fast as four, measured with 15),
// and each batch with its output holds about 1 MB, which bounds the memory of a run.
constexpr std::size_t kTokensPerThread = 2;

template <typename Vector>
void clearOrFree(Vector& v, std::size_t maxBytes) {
  if (v.capacity() * sizeof(v[0]) > maxBytes) {
    Vector().swap(v);
  } else {
    v.clear();
  }
}

// The batches of one run: made when none is free, handed back once written. The reading and the
// writing stage may run at the same time on two threads, hence the lock (taken once per batch).
class BatchPool {
 public:
  DocumentBatch* take() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!free_.empty()) {
        DocumentBatch* batch = free_.back();
        free_.pop_back();
        return batch;
      }
    }
    auto batch = std::make_unique<DocumentBatch>();
    DocumentBatch* taken = batch.get();
    std::lock_guard<std::mutex> lock(mutex_);
    all_.push_back(std::move(batch));
    return taken;
  }
  void give(DocumentBatch* batch) {
    batch->reset(kBatchBytes);
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(batch);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<DocumentBatch>> all_;  // owns every batch, in flight or free
  std::vector<DocumentBatch*> free_;
};

}  // namespace

void DocumentBatch::reset(std::size_t usualBytes) {
  const std::size_t most = 4 * usualBytes;
  if (block.capacity() > most) block.release();
  clearOrFree(lines, usualBytes);
  linesWithBadBytes = 0;
  firstBadLine.clear();
  deferred.clear();
  clearOrFree(output, most);
  // A batch of short ASCII words can group up to about 20 bytes per byte of its lines.
  if (occurrences.heldBytes() > 32 * usualBytes) {
    occurrences = OccurrenceBatch();
  } else {
    occurrences.clear();
  }
  clearOrFree(itemKeys, most);
}

unsigned defaultThreadCount() {
  const int n = tbb::info::default_concurrency();
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

std::uint64_t runDocumentPipeline(DocumentReader& reader, const Dictionary& dictionary,
                                  const PipelineOptions& options, const BatchWork& work,
                                  const BatchEmit& emit, std::string* firstBadLine) {
  const unsigned threads = options.threads > 0 ? options.threads : 1;
  // oneTBB runs no more threads than there are cores, so more tokens would only hold memory.
  const std::size_t tokens = std::min(threads, defaultThreadCount()) * kTokensPerThread;
  tbb::enumerable_thread_specific<std::unique_ptr<Segmenter>> segmenters;
  BatchPool pool;
  std::uint64_t nextDocument = 1;
  std::uint64_t badLines = 0;

  // Reads the next batch; nullptr (the batch given back) when every input is done.
  auto readBatch = [&]() -> DocumentBatch* {
    DocumentBatch* batch = pool.take();
    if (!reader.readLines(batch->block, kBatchBytes)) {
      pool.give(batch);
      return nullptr;
    }
    batch->inputBytesRead = reader.bytesRead();
    return batch;
  };

  auto segment = [&](DocumentBatch* batch) -> DocumentBatch* {
    LineSplitter splitter(batch->block.bytes());
    std::string_view line;
    while (splitter.next(line)) batch->lines.push_back(line);
    std::unique_ptr<Segmenter>& segmenter = segmenters.local();
    if (!segmenter) segmenter = std::make_unique<Segmenter>(dictionary);
    work(*segmenter, *batch);
    return batch;
  };

  auto write = [&](DocumentBatch* batch) {
    batch->firstDocument = nextDocument;
    nextDocument += batch->size();
    emit(*batch);  // may count the bad lines of deferred documents
    badLines += batch->linesWithBadBytes;
    if (firstBadLine != nullptr && firstBadLine->empty()) *firstBadLine = batch->firstBadLine;
    reader.reportProgress(batch->inputBytesRead);
    pool.give(batch);
  };

  // One thread, or input of at most one batch (a query, a short file), is done on this thread:
  // starting oneTBB's threads would take longer than such work (about 4 ms with 15 of them).
  DocumentBatch* first = readBatch();
  DocumentBatch* second = first != nullptr && threads > 1 ? readBatch() : nullptr;
  if (second == nullptr) {
    for (DocumentBatch* batch = first; batch != nullptr; batch = readBatch()) write(segment(batch));
    return badLines;
  }

  // The two batches read above go first, in order, then the rest of the input.
  DocumentBatch* readAhead[2] = {first, second};
  std::size_t nextReadAhead = 0;
  auto read = [&](tbb::flow_control& control) -> DocumentBatch* {
    DocumentBatch* batch = nextReadAhead < 2 ? readAhead[nextReadAhead++] : readBatch();
    if (batch == nullptr) control.stop();
    return batch;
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
