// Reading the command line's input documents: the named files in order ("-" is standard input, no
// name at all means standard input), one document per line. CR LF, LF and a lone CR end a line, as
// in a word list; the end of each input also ends its last line, with or without a line end. Lines
// may be of any length.
//
// An input that cannot be opened or read is reported on standard error with its name and the
// system's reason, and the reader goes on with the next one; failed() then tells the caller to exit
// with status 1. While reading it feeds the progress bar, which shows for large files on a
// terminal.
//
// Ownership: the reader owns its read buffer and the open file. Thread safety: one thread at a
// time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/progress_bar.h"

namespace tavrin::cli {

class DocumentReader {
 public:
  explicit DocumentReader(std::vector<std::string> names);
  ~DocumentReader();
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // Appends the next line, without its line end, to `buffer`. Returns false, leaving `buffer` as it
  // was, when every input is done.
  bool appendLine(std::string& buffer);

  // Appends all that is left of every input, line ends and all, to `buffer`. An input whose last
  // line has no line end is followed by an LF, so that it does not run into the next one.
  void appendRest(std::string& buffer);

  // Some input could not be opened or read (each has been reported).
  bool failed() const { return failed_; }

  // Bytes read so far, over all inputs.
  std::uint64_t bytesRead() const { return bytesRead_; }

  // Moves the progress bar to `bytesDone` of all the input.
  void reportProgress(std::uint64_t bytesDone) { progress_.update(bytesDone); }

  // Erases the progress bar (done by the destructor too); call it before printing final messages.
  void finishProgress() { progress_.finish(); }

 private:
  bool openNext();  // opens the next input; false when there is none
  bool fill();      // refills the buffer; false at the end (or a read error) of the current input
  void closeCurrent();
  void reportError(const std::string& name, int error);

  std::vector<std::string> names_;
  std::size_t nextName_ = 0;
  int fd_ = -1;
  std::string currentName_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool afterCr_ = false;  // the last line ended at a CR that was the last byte read
  bool failed_ = false;
  std::uint64_t bytesRead_ = 0;
  ProgressBar progress_;
};

// The sizes of the inputs when every one that exists is a regular file, else 0 (size unknown).
std::uint64_t knownInputSize(const std::vector<std::string>& names);

}  // namespace tavrin::cli
