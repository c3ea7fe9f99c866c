/*
 * Reads WARC files in batches, has worker threads process them and emits the results in input
 * order. WarcFiles fills each batch with records from a plain file or with a still compressed
 * range of a gzip file, which the worker inflates. The reading and writing stages each handle one
 * batch at a time, so file state, document numbers and totals need no locks of their own. Batches
 * come from a pool and return to it after being written, which keeps their buffers for reuse.
 */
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
#include "warc/member_ranges.h"
#include "warc/payload_document.h"
#include "warc/record_json.h"
#include "warc/warc_reader.h"

namespace tavrin::cli {

namespace {

// A batch holds about this many payload bytes (one record when it is larger), as a line batch does.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;
// A second limit beside the bytes, so that very small records do not pile up in one batch.
constexpr std::size_t kBatchDocuments = 256;
// Bounds the batches in flight, and with them the memory: 8 threads give 16 batches.
constexpr std::size_t kTokensPerThread = 2;

// Compressed bytes per range of a gzip file: about a line batch's worth of pages once inflated.
constexpr std::size_t kRangeBytes = std::size_t{128} << 10;

// Decides by content and not by file name. A file shorter than two bytes counts as plain.
bool opensWithGzipMagic(const std::string& path) {
  unsigned char head[2] = {0, 0};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;  // the reader's own open reports it
  const std::size_t n = std::fread(head, 1, 2, f);
  std::fclose(f);
  return n == 2 && head[0] == 0x1F && head[1] == 0x8B;
}

// Copies the fields out, since the callers pass the same record to next again. assign lets the
// document's strings reuse the memory they already have.
void copyRecord(const warc::WarcRecord& record, WarcDocument& document) {
  document.uri.assign(record.targetUri);
  document.recordId.assign(record.recordId);
  document.payload.assign(record.payload);
  document.contentType.assign(record.contentType);
}

// The batches of the files in order, one file open at a time: ranges of a gzip file, records of
// a plain one.
class WarcFiles {
 public:
  WarcFiles(const std::vector<std::string>& files, ProgressBar& progress)
      : files_(files), progress_(progress) {}

  // Fills `batch`; false when every file is done.
  bool fill(WarcBatch& batch) {
    for (;;) {
      // Neither reader is set when no file is open: at the start, after closeFile, or after a
      // failed open.
      if (!reader_ && !ranges_) {
        if (nextFile_ == files_.size()) return false;
        name_ = files_[nextFile_++];
        try {
          if (opensWithGzipMagic(name_)) {
            ranges_ = std::make_unique<warc::MemberRanges>(name_, kRangeBytes);
          } else {
            reader_ = std::make_unique<warc::WarcReader>(
                warc::WarcInput::openFile(name_), [this](const warc::WarcProblem& p) {
                  // The reader outlives a single batch, so its problems go through filling_, which
                  // fillRecords points at the current batch.
                  filling_->problems.push_back({p.offset, p.message});
                });
          }
        } catch (const std::exception& e) {
          progress_.printLine(std::string("tavrin: ") + e.what() +
                              "; check the name and its permissions");
          unreadable_ = true;
          // A file that cannot be opened is reported and passed over; the files after it are still
          // read.
          continue;
        }
      }
      batch.fileName = name_;
      try {
        // False here means that the file ended with nothing left to hand on, so the loop goes to
        // the next one.
        if (ranges_ ? fillRange(batch) : fillRecords(batch)) return true;
      } catch (const std::exception& e) {
        progress_.printLine("tavrin: " + name_ + ": " + e.what() + "; the rest of it is not read");
        unreadable_ = true;
        closeFile();
        // Records and problems gathered before the failure are still handed on; an empty batch is
        // used for the next file instead.
        if (batch.size != 0 || !batch.problems.empty()) return true;
      }
    }
  }

  // Finished files plus the part read of the open one. For a gzip file these are compressed bytes.
  std::uint64_t bytesRead() const {
    return done_ + (ranges_ ? ranges_->bytesRead() : reader_ ? readerBytes() : 0);
  }
  bool unreadable() const { return unreadable_; }

 private:
  // Takes only the compressed bytes, leaving the costly inflating to readRange on a worker. A
  // false result means that the file is done.
  bool fillRange(WarcBatch& batch) {
    if (ranges_->next(batch.range, batch.rangeOffset)) {
      batch.isRange = true;
      return true;
    }
    if (ranges_->tooLong()) {
      // One member too long to hold (a file gzipped whole): the rest is read as a stream here.
      const std::uint64_t from = ranges_->bytesRead();
      // The position is taken before the ranges are dropped, then counted in done_ and noted as
      // the new reader's start. If the switch comes at 1,000,000 and the reader reaches 1,300,000,
      // bytesRead adds 300,000 to done_, so the first part is not counted twice.
      ranges_.reset();
      done_ += from;
      readerFrom_ = from;
      reader_ = std::make_unique<warc::WarcReader>(
          warc::WarcInput::openFile(name_, from), [this](const warc::WarcProblem& p) {
            filling_->problems.push_back({p.offset, p.message});
          });
      return fillRecords(batch);
    }
    closeFile();
    return false;
  }

  bool fillRecords(WarcBatch& batch) {
    filling_ = &batch;
    std::size_t bytes = 0;
    warc::WarcRecord record;
    // The limits are tested before each record, so a batch takes at least one record if there is
    // one, and the last may carry it past kBatchBytes.
    while (bytes < kBatchBytes && batch.size < kBatchDocuments) {
      if (!reader_->next(record)) {
        // Closing ends the batch too, so a batch holds records of one file and its fileName fits
        // them all.
        closeFile();
        break;
      }
      // `documents` keeps entries from earlier uses; `size` says how many are in use now, so
      // entries beyond it are stale.
      if (batch.documents.size() == batch.size) batch.documents.emplace_back();
      copyRecord(record, batch.documents[batch.size]);
      bytes += batch.documents[batch.size++].payload.size();
    }
    return batch.size != 0 || !batch.problems.empty();
  }

  // What the plain reader has read of the file, from where it began.
  std::uint64_t readerBytes() const { return reader_->fileBytesRead() - readerFrom_; }

  void closeFile() {
    // The bytes are counted before the readers are reset, because the count is asked of them.
    done_ += ranges_ ? ranges_->bytesRead() : reader_ ? readerBytes() : 0;
    readerFrom_ = 0;
    ranges_.reset();
    reader_.reset();
  }

  const std::vector<std::string>& files_;
  ProgressBar& progress_;
  std::size_t nextFile_ = 0;
  std::string name_;
  std::unique_ptr<warc::WarcReader> reader_;
  std::unique_ptr<warc::MemberRanges> ranges_;
  WarcBatch* filling_ = nullptr;  // the batch that the plain reader's problems go to
  std::uint64_t readerFrom_ = 0;  // the file offset the plain reader began at
  std::uint64_t done_ = 0;
  bool unreadable_ = false;
};

// Inflates and reads a batch's range into its documents (on a working thread).
void readRange(WarcBatch& batch) {
  // The range's place in the file is passed along so that problems are reported with offsets into
  // the file and not into the range.
  warc::WarcReader reader(warc::WarcInput::fromBytes(batch.range, batch.rangeOffset),
                          [&batch](const warc::WarcProblem& p) {
                            batch.problems.push_back({p.offset, p.message});
                          });
  warc::WarcRecord record;
  while (reader.next(record)) {
    if (batch.documents.size() == batch.size) batch.documents.emplace_back();
    copyRecord(record, batch.documents[batch.size++]);
  }
}

// Empties a batch for its next use but keeps buffers of ordinary size. clear() alone holds on to
// the memory, so larger ones are swapped for empty strings: above 512 KiB for the range, and above
// 1 MiB for the output and each payload. The documents themselves stay, with `size` at 0.
void resetBatch(WarcBatch& batch) {
  batch.size = 0;
  batch.isRange = false;
  batch.problems.clear();
  if (batch.range.capacity() > 4 * kRangeBytes) std::string().swap(batch.range);
  batch.documentsWithBadBytes = 0;
  batch.documentsGuessed = 0;
  batch.deferred.clear();
  // A batch of short ASCII words can group up to about 20 bytes per byte of its pages' text.
  if (batch.occurrences.heldBytes() > 32 * kBatchBytes) {
    batch.occurrences = OccurrenceBatch();
  } else {
    batch.occurrences.clear();
  }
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

// all_ owns the batches for the whole run, while free_ lists those not in use. The mutex is needed
// because the reading stage can take a batch while the writing stage gives one back.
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
    // The pointer stays valid when all_ grows, since the vector moves the unique_ptrs and not the
    // batches.
    return all_.back().get();
  }
  void give(WarcBatch* batch) {
    // Done before the lock is taken, so that freeing large buffers does not hold up a take.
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

// Runs three steps for each batch: read, segment and write. With one thread they follow each other
// in a plain loop; otherwise they are the filters of a TBB pipeline. `work` may run on several
// threads at once, each with its own segmenter, while `emit` gets one batch at a time in input
// order.
WarcRun runWarcPipeline(const std::vector<std::string>& files, const Dictionary& dictionary,
                        unsigned threads, const WarcWork& work, const WarcEmit& emit) {
  threads = std::max(threads, 1u);
  ProgressBar progress(knownInputSize(files));
  WarcFiles input(files, progress);
  BatchPool pool;
  tbb::enumerable_thread_specific<std::unique_ptr<Segmenter>> segmenters;
  WarcRun run;
  std::uint64_t nextDocument = 1;

  std::uint64_t damaged = 0;

  auto readBatch = [&]() -> WarcBatch* {
    WarcBatch* batch = pool.take();
    if (!input.fill(*batch)) {
      pool.give(batch);
      return nullptr;
    }
    // Noted at reading time: when the batch is written, the reader may already be further on, and
    // asking it from another thread would be a data race.
    batch->inputBytesRead = input.bytesRead();
    return batch;
  };
  auto segment = [&](WarcBatch* batch) -> WarcBatch* {
    if (batch->isRange) readRange(*batch);
    // Each thread makes its segmenter at its first batch and keeps it for the rest of the run.
    std::unique_ptr<Segmenter>& segmenter = segmenters.local();
    if (!segmenter) segmenter = std::make_unique<Segmenter>(dictionary);
    work(*segmenter, *batch);
    return batch;
  };
  auto write = [&](WarcBatch* batch) {
    // A batch's warnings are printed before its documents are emitted.
    for (const WarcBatch::Problem& p : batch->problems) {
      progress.printLine("tavrin: warning: " + batch->fileName + ": offset " +
                         std::to_string(p.offset) + ": " + p.message);
    }
    damaged += batch->problems.size();
    // Numbers are given out here because a gzip range's document count is known only after a
    // worker has read it, and because this stage runs in input order. Batches of 256 and 40
    // documents start at 1 and 257, and the next at 297.
    batch->firstDocument = nextDocument;
    nextDocument += batch->size;
    emit(*batch);
    run.documentsWithBadBytes += batch->documentsWithBadBytes;
    run.documentsGuessed += batch->documentsGuessed;
    progress.update(batch->inputBytesRead);
    // Must come last: once given back, the batch is emptied and may be filled again by the reading
    // stage.
    pool.give(batch);
  };

  if (threads == 1) {
    for (WarcBatch* b = readBatch(); b != nullptr; b = readBatch()) write(segment(b));
  } else {
    auto read = [&](tbb::flow_control& control) -> WarcBatch* {
      WarcBatch* batch = readBatch();
      // The null returned along with stop() is not passed to the next filter.
      if (batch == nullptr) control.stop();
      return batch;
    };
    // The batches in flight follow the smaller of the requested and the default thread count: 32
    // requested with a default of 8 gives 16 batches, though the arena is still made for 32.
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
  // Erases the bar before returning, so that warnings printed by the caller start on a clean line.
  progress.finish();
  run.documents = nextDocument - 1;
  run.damagedRecords = damaged;
  run.unreadableFile = input.unreadable();
  return run;
}

// A page adds at most one to each counter, whatever its number of invalid sequences. Only the
// batch is changed, so workers need no lock; the writing stage adds the counts to the run's
// totals.
void countPage(WarcBatch& batch, const PageText& page) {
  if (page.invalidSequences != 0) ++batch.documentsWithBadBytes;
  if (page.encodingGuessed()) ++batch.documentsGuessed;
}

// Prints up to three summary lines, one for each counter that is not zero. The same record can
// appear in both the bad bytes and the guessed counts.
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
  if (run.documentsGuessed != 0) {
    std::fprintf(stderr,
                 "tavrin: warning: %llu WARC record%s declared no charset and %s read in the "
                 "encoding that ICU's detector guessed (--json names it in \"encoding\")\n",
                 static_cast<unsigned long long>(run.documentsGuessed),
                 run.documentsGuessed == 1 ? "" : "s", run.documentsGuessed == 1 ? "was" : "were");
  }
}

void closeWithRecordFields(std::string& out, const WarcDocument& document, const PageText& page) {
  warc::closeWithRecordFields(out, document.uri, document.recordId, page, document.html());
}

}  // namespace tavrin::cli
