#include "cli/document_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>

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

int runOverInput(const char* name, const InputOptions& input, const InputBody& body) {
  std::setvbuf(stdout, nullptr, _IOFBF, kStdoutBuffer);
  widenStdoutPipe();
  DocumentReader reader(input.files);
  bool writeFailed = false;
  std::uint64_t badLines = 0;
  try {
    badLines = body(reader, writeFailed);
  } catch (const std::exception& e) {
    reader.finishProgress();
    std::fflush(stdout);
    std::fprintf(stderr, "tavrin: %s: %s\n", name, e.what());
    return 1;
  }
  reader.finishProgress();
  warnBadLines(badLines, input.encoding);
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
                            const InputOptions& input, const DocumentWriter& write,
                            bool& writeFailed, const StreamedDocumentWriter* streamed) {
  auto work = [&write, streamed](Segmenter& segmenter, DocumentBatch& batch) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (streamed != nullptr && batch.line(i).size() > kStreamedDocumentBytes) {
        batch.deferred.push_back({i, batch.output.size()});
      } else {
        write(segmenter, batch.line(i), batch.output);
        countBadLine(segmenter, batch);
      }
      batch.output += '\n';
    }
  };
  std::optional<Segmenter> emitSegmenter;  // for the deferred documents, made when one comes
  std::string streamOut;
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
      if (!(*streamed)(*emitSegmenter, batch.line(d.line), streamOut, drainToStdout) ||
          !drainToStdout(streamOut)) {
        writeFailed = true;
      }
      countBadLine(*emitSegmenter, batch);
    }
    if (!writeFailed && !writeOut(output.substr(written))) writeFailed = true;
  };
  return runDocumentPipeline(reader, dictionary, pipelineOptions(input), work, emit);
}

std::uint64_t writeWhole(DocumentReader& reader, const Dictionary& dictionary,
                         const InputOptions& input, const DocumentWriter& write, bool& writeFailed,
                         const StreamedDocumentWriter* streamed) {
  std::string bytes;
  reader.appendRest(bytes);
  Segmenter segmenter(dictionary);
  std::string out;
  if (streamed != nullptr && bytes.size() > kStreamedDocumentBytes) {
    writeFailed = !(*streamed)(segmenter, bytes, out, drainToStdout);
  } else {
    write(segmenter, bytes, out);
  }
  const std::uint64_t badLines =
      segmenter.invalidSequences() != 0 ? countBadLines(bytes, input.encoding) : 0;
  std::string().swap(bytes);
  out += '\n';
  if (!writeFailed) writeFailed = !writeOut(out);
  return badLines;
}

}  // namespace tavrin::cli
