#include "cli/document_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "cli/document_pipeline.h"

namespace tavrin::cli {

bool writeOut(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

namespace {

constexpr std::size_t kStdoutBuffer = std::size_t{1} << 20;

// A pipe holds 64 KiB by default, so a fast writer would wait for its reader every 64 KiB; as
// large as the output buffer, the pipe takes each flush whole. A pipe that cannot grow (the
// system's limit) stays as it is.
void widenStdoutPipe() {
#ifdef F_SETPIPE_SZ
  struct stat st;
  if (fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode)) {
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, static_cast<int>(kStdoutBuffer));
  }
#endif
}

}  // namespace

int runOverInput(const char* name, InputOptions& input, bool wholeDocuments,
                 const InputBody& body) {
  std::setvbuf(stdout, nullptr, _IOFBF, kStdoutBuffer);
  widenStdoutPipe();
  DocumentReader reader(input.files);
  bool writeFailed = false;
  std::uint64_t badLines = 0;
  std::string firstBadLine;
  try {
    if (!settleEncoding(name, input, reader, wholeDocuments || input.html)) return 2;
    badLines = body(reader, writeFailed, firstBadLine);
  } catch (const std::exception& e) {
    reader.finishProgress();
    std::fflush(stdout);
    std::fprintf(stderr, "tavrin: %s: %s\n", name, e.what());
    return 1;
  }
  reader.finishProgress();
  warnBadLines(badLines, input, reader.keptStart(), firstBadLine);
  // main() reports the failed output.
  return reader.failed() || writeFailed ? 1 : 0;
}

std::uint64_t countBadLines(std::string_view bytes, Encoding encoding) {
  std::uint64_t bad = 0;
  std::size_t from = 0;
  while (from < bytes.size()) {
    const std::size_t lf = bytes.find('\n', from);
    const std::size_t to = lf == std::string_view::npos ? bytes.size() : lf + 1;
    if (countInvalidSequences(bytes.substr(from, to - from), encoding) != 0) ++bad;
    from = to;
  }
  return bad;
}

namespace {

// Writes and empties `out`; false when standard output could not take it.
bool drainToStdout(std::string& out) {
  const bool written = writeOut(out);
  out.clear();
  return written;
}

}  // namespace

std::uint64_t writeEachLine(DocumentReader& reader, const Dictionary& dictionary,
                            const InputOptions& input, const DocumentWriters& writers,
                            bool& writeFailed, std::string& firstBadLine) {
  // On the page path each line is read as a page of its own, in the run's encoding.
  const DocumentWriter pageLine = [&input, &writers](Segmenter& segmenter,
                                                     std::string_view document, std::string& out) {
    thread_local PageText page;
    readPage(document, input.pageOptions(), page);
    writers.page(segmenter, page, {}, out);
  };
  const DocumentWriter& write = input.pagePath() ? pageLine : writers.bytes;
  const StreamedDocumentWriter* streamed = input.pagePath() ? nullptr : writers.streamed;
  const StreamedPageWriter* streamedPage = input.pagePath() ? writers.streamedPage : nullptr;
  const bool streams = streamed != nullptr || streamedPage != nullptr;
  auto work = [&write, streams](Segmenter& segmenter, DocumentBatch& batch) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (streams && batch.line(i).size() > kStreamedDocumentBytes) {
        batch.deferred.push_back({i, batch.output.size()});
      } else {
        write(segmenter, batch.line(i), batch.output);
        countBadLine(segmenter, batch, batch.line(i));
      }
      batch.output += '\n';
    }
  };
  std::optional<Segmenter> emitSegmenter;  // for the deferred documents, made when one comes
  std::string streamOut;
  PageText streamPage;
  auto emit = [&](DocumentBatch& batch) {
    std::string_view output = batch.output;
    std::size_t written = 0;
    for (const DocumentBatch::Deferred& d : batch.deferred) {
      if (!writeFailed && !writeOut(output.substr(written, d.outputAt - written))) {
        writeFailed = true;
      }
      written = d.outputAt;
      if (writeFailed) continue;
      if (!emitSegmenter) emitSegmenter.emplace(dictionary);
      streamOut.clear();
      bool streamedAll = false;
      if (streamedPage != nullptr) {
        readPage(batch.line(d.line), input.pageOptions(), streamPage);
        streamedAll = (*streamedPage)(*emitSegmenter, streamPage, streamOut, drainToStdout);
        streamPage = PageText();  // a huge page's buffers are not kept
      } else {
        streamedAll = (*streamed)(*emitSegmenter, batch.line(d.line), streamOut, drainToStdout);
      }
      if (!streamedAll || !drainToStdout(streamOut)) writeFailed = true;
      countBadLine(*emitSegmenter, batch, batch.line(d.line));
    }
    if (!writeFailed && !writeOut(output.substr(written))) writeFailed = true;
  };
  return runDocumentPipeline(reader, dictionary, pipelineOptions(input), work, emit, &firstBadLine);
}

std::uint64_t writeWhole(DocumentReader& reader, const Dictionary& dictionary,
                         const InputOptions& input, const DocumentWriters& writers,
                         bool& writeFailed) {
  std::string bytes;
  Segmenter segmenter(dictionary);
  std::string out;
  std::uint64_t badLines = 0;
  if (input.pagePath()) {
    // The inputs as they are, one after the other; an LF between two, as in line mode, only
    // where LF is a byte of its own (not between two UTF-16 files).
    std::string piece, name;
    bool any = false;
    while (reader.readWholeInput(piece, name)) {
      if (any && !bytes.empty() && bytes.back() != '\n' && isLineEncoding(input.runEncoding)) {
        bytes += '\n';
      }
      bytes += piece;
      any = true;
    }
    if (!any) return 0;
    const PageText page = readPage(bytes, input.pageOptions());
    reader.finishProgress();
    warnAboutPage(page, "the input");
    writers.page(segmenter, page, {}, out);
  } else {
    reader.appendRest(bytes);
    // No input could be read: no document (each input has been reported), as in line mode.
    if (!reader.openedAny()) return 0;
    if (writers.streamed != nullptr && bytes.size() > kStreamedDocumentBytes) {
      writeFailed = !(*writers.streamed)(segmenter, bytes, out, drainToStdout);
    } else {
      writers.bytes(segmenter, bytes, out);
    }
    badLines = segmenter.invalidSequences() != 0 ? countBadLines(bytes, input.encoding) : 0;
  }
  std::string().swap(bytes);
  out += '\n';
  if (!writeFailed) writeFailed = !writeOut(out);
  return badLines;
}

void runPagePipeline(DocumentReader& reader, const Dictionary& dictionary,
                     const InputOptions& input, const PageWork& work, const PageEmit& emit) {
  // Pages are read on one thread, worked on by any of the -j threads and handed on in input
  // order, through oneTBB's pipeline: pages of very different sizes keep every thread busy. A few
  // pages per thread are in flight, each held whole.
  const unsigned threads = pipelineOptions(input).threads;
  tbb::enumerable_thread_specific<std::unique_ptr<Segmenter>> segmenters;
  const PageOptions options = input.pageOptions();
  auto read = [&](tbb::flow_control& control) -> std::unique_ptr<PageJob> {
    auto job = std::make_unique<PageJob>();
    if (!reader.readWholeInput(job->bytes, job->name)) {
      control.stop();
      return nullptr;
    }
    return job;
  };
  auto process = [&](std::unique_ptr<PageJob> job) -> std::unique_ptr<PageJob> {
    std::unique_ptr<Segmenter>& segmenter = segmenters.local();
    if (!segmenter) segmenter = std::make_unique<Segmenter>(dictionary);
    try {
      readPage(job->bytes, options, job->page);
      work(*segmenter, *job);
    } catch (const std::exception& e) {
      job->error = e.what();
    }
    std::string().swap(job->bytes);
    return job;
  };
  auto hand = [&](std::unique_ptr<PageJob> job) {
    if (!job->error.empty()) {
      // One page that cannot be read does not stop the others.
      std::fprintf(stderr, "tavrin: %s: %s\n", job->name.c_str(), job->error.c_str());
      reader.markFailed();
      return;
    }
    warnAboutPage(job->page, job->name);
    emit(*job);
  };
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute([&] {
    tbb::parallel_pipeline(
        std::size_t{threads} * 2,
        tbb::make_filter<void, std::unique_ptr<PageJob>>(tbb::filter_mode::serial_in_order, read) &
            tbb::make_filter<std::unique_ptr<PageJob>, std::unique_ptr<PageJob>>(
                tbb::filter_mode::parallel, process) &
            tbb::make_filter<std::unique_ptr<PageJob>, void>(tbb::filter_mode::serial_in_order,
                                                             hand));
  });
}

std::uint64_t writeEachPage(DocumentReader& reader, const Dictionary& dictionary,
                            const InputOptions& input, const PageWriter& write, bool& writeFailed) {
  runPagePipeline(
      reader, dictionary, input,
      [&write](Segmenter& segmenter, PageJob& job) {
        write(segmenter, job.page, job.name, job.out);
        job.out += '\n';
      },
      [&writeFailed](PageJob& job) {
        if (!writeFailed && !writeOut(job.out)) writeFailed = true;
      });
  return 0;
}

}  // namespace tavrin::cli
