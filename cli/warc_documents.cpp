#include "cli/warc_documents.h"

#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "cli/document_pipeline.h"
#include "cli/document_reader.h"
#include "cli/progress_bar.h"
#include "tavrin/output.h"
#include "warc/payload_document.h"
#include "warc/record_json.h"
#include "warc/warc_reader.h"

namespace tavrin::cli {

namespace {

// A batch holds about this many payload bytes (one record when it is larger), as a line batch does.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
constexpr std::size_t kBatchDocuments = 256;
constexpr std::size_t kTokensPerThread = 2;

// The records of the files in order, one file open at a time.
class WarcFiles {
 public:
  WarcFiles(const std::vector<std::string>& files, ProgressBar& progress)
      : files_(files), progress_(progress) {}

  // The next record into `document`; false when every file is done.
  bool next(WarcDocument& document) {
    warc::WarcRecord record;
    for (;;) {
      if (!reader_) {
        if (nextFile_ == files_.size()) return false;
        name_ = files_[nextFile_++];
        try {
          reader_ = std::make_unique<warc::WarcReader>(
              warc::WarcInput::openFile(name_), [this](const warc::WarcProblem& p) {
                progress_.printLine("tavrin: warning: " + name_ + ": offset " +
                                    std::to_string(p.offset) + ": " + p.message);
              });
        } catch (const std::exception& e) {
          progress_.printLine(std::string("tavrin: ") + e.what() +
                              "; check the name and its permissions");
          unreadable_ = true;
          continue;
        }
      }
      bool got = false;
      try {
        got = reader_->next(record);
      } catch (const std::exception& e) {
        progress_.printLine("tavrin: " + name_ + ": " + e.what() + "; the rest of it is not read");
        unreadable_ = true;
      }
      if (got) {
        document.uri.assign(record.targetUri);
        document.recordId.assign(record.recordId);
        document.payload.assign(record.payload);
        document.contentType.assign(record.contentType);
        return true;
      }
      done_ += reader_->fileBytesRead();
      damaged_ += reader_->damaged();
      reader_.reset();
    }
  }

  std::uint64_t bytesRead() const { return done_ + (reader_ ? reader_->fileBytesRead() : 0); }
  std::uint64_t damaged() const { return damaged_ + (reader_ ? reader_->damaged() : 0); }
  bool unreadable() const { return unreadable_; }

 private:
  const std::vector<std::string>& files_;
  ProgressBar& progress_;
  std::size_t nextFile_ = 0;
  std::string name_;
  std::unique_ptr<warc::WarcReader> reader_;
  std::uint64_t done_ = 0;
  std::uint64_t damaged_ = 0;
  bool unreadable_ = false;
};

void resetBatch(WarcBatch& batch) {
  batch.size = 0;
  batch.documentsWithBadBytes = 0;
  batch.deferred.clear();
  batch.itemsPerDocument.clear();
  batch.itemKeys.clear();
  if (batch.output.capacity() > 4 * kBatchBytes) {
    std::string().swap(batch.output);
  } else {
    batch.output.clear();
  }
  // A very large page's buffer is not kept for the batches after it.
  for (WarcDocument& d : batch.documents) {
    if (d.payload.capacity() > 4 * kBatchBytes) std::string().swap(d.payload);
  }
}

class BatchPool {
 public:
  WarcBatch* take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!free_.empty()) {
      WarcBatch* b = free_.back();
      free_.pop_back();
      return b;
    }
    all_.push_back(std::make_unique<WarcBatch>());
    return all_.back().get();
  }
  void give(WarcBatch* batch) {
    resetBatch(*batch);
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(batch);
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<WarcBatch>> all_;
  std::vector<WarcBatch*> free_;
};

}  // namespace

WarcRun runWarcPipeline(const std::vector<std::string>& files, const Dictionary& dictionary,
                        unsigned threads, const WarcWork& work, const WarcEmit& emit) {
  threads = std::max(threads, 1u);
  ProgressBar progress(knownInputSize(files));
  WarcFiles input(files, progress);
  BatchPool pool;
  tbb::enumerable_thread_specific<std::unique_ptr<Segmenter>> segmenters;
  WarcRun run;
  std::uint64_t nextDocument = 1;

  auto readBatch = [&]() -> WarcBatch* {
    WarcBatch* batch = pool.take();
    std::size_t bytes = 0;
    while (bytes < kBatchBytes && batch->size < kBatchDocuments) {
      if (batch->documents.size() == batch->size) batch->documents.emplace_back();
      if (!input.next(batch->documents[batch->size])) break;
      bytes += batch->documents[batch->size++].payload.size();
    }
    if (batch->size == 0) {
      pool.give(batch);
      return nullptr;
    }
    batch->inputBytesRead = input.bytesRead();
    return batch;
  };
  auto segment = [&](WarcBatch* batch) -> WarcBatch* {
    std::unique_ptr<Segmenter>& segmenter = segmenters.local();
    if (!segmenter) segmenter = std::make_unique<Segmenter>(dictionary);
    work(*segmenter, *batch);
    return batch;
  };
  auto write = [&](WarcBatch* batch) {
    batch->firstDocument = nextDocument;
    nextDocument += batch->size;
    emit(*batch);
    run.documentsWithBadBytes += batch->documentsWithBadBytes;
    progress.update(batch->inputBytesRead);
    pool.give(batch);
  };

  if (threads == 1) {
    for (WarcBatch* b = readBatch(); b != nullptr; b = readBatch()) write(segment(b));
  } else {
    auto read = [&](tbb::flow_control& control) -> WarcBatch* {
      WarcBatch* batch = readBatch();
      if (batch == nullptr) control.stop();
      return batch;
    };
    const std::size_t tokens = std::min(threads, defaultThreadCount()) * kTokensPerThread;
    tbb::task_arena arena(static_cast<int>(threads));
    arena.execute([&] {
      tbb::parallel_pipeline(
          tokens,
          tbb::make_filter<void, WarcBatch*>(tbb::filter_mode::serial_in_order, read) &
              tbb::make_filter<WarcBatch*, WarcBatch*>(tbb::filter_mode::parallel, segment) &
              tbb::make_filter<WarcBatch*, void>(tbb::filter_mode::serial_in_order, write));
    });
  }
  progress.finish();
  run.documents = nextDocument - 1;
  run.damagedRecords = input.damaged();
  run.unreadableFile = input.unreadable();
  return run;
}

void warnAfterWarc(const WarcRun& run) {
  if (run.damagedRecords != 0) {
    std::fprintf(stderr,
                 "tavrin: warning: %llu damaged WARC record%s skipped (each is named above by "
                 "its file offset); the other records were read\n",
                 static_cast<unsigned long long>(run.damagedRecords),
                 run.damagedRecords == 1 ? " was" : "s were");
  }
  if (run.documentsWithBadBytes != 0) {
    std::fprintf(stderr,
                 "tavrin: warning: %llu WARC record%s had bytes not valid in %s charset; they "
                 "were read as U+FFFD\n",
                 static_cast<unsigned long long>(run.documentsWithBadBytes),
                 run.documentsWithBadBytes == 1 ? "" : "s",
                 run.documentsWithBadBytes == 1 ? "its" : "their");
  }
}

void closeWithRecordFields(std::string& out, const WarcDocument& document) {
  warc::closeWithRecordFields(out, document.uri, document.recordId);
}

}  // namespace tavrin::cli
