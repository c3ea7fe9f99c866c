// Reading the command line's input documents: the named files in order ("-" is standard input, no
// name at all means standard input), one document per line. CR LF, LF and a lone CR end a line, as
// in a word list; the end of each input also ends its last line, with or without a line end. Lines
// may be of any length.
//
// An input that cannot be opened or read is reported on standard error with its name and the
// system's reason, and the reader goes on with the next one; failed() then tells the caller to exit
// with status 1. So is an input that opens with a UTF-16 or UTF-32 byte order mark (what Windows
// editors save as "Unicode"), unless allowWideText() was called: such text read as UTF-8 or GBK
// would be junk. While reading it feeds the progress bar, which shows for large files on a
// terminal.
//
// Line mode reads in blocks of whole lines (readLines), straight into the caller's buffer: the only
// copy is the kernel's, and the caller splits the block into lines where the work is spread over
// threads (LineSplitter). Whole mode takes all the rest at once (appendRest).
//
// Ownership: the reader owns the open file and the start of a line that a block left over. Thread
// safety: one thread at a time; LineSplitter may be used on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/progress_bar.h"

namespace tavrin::cli {

// A block of whole lines from DocumentReader::readLines. Its storage is kept from one block to the
// next, so that a reused block reads without allocating.
class LineBlock {
 public:
  std::string_view bytes() const { return {storage_.data(), size_}; }
  std::size_t capacity() const { return storage_.size(); }
  // Frees the storage (after a block that a very long line made large).
  void release() {
    std::string().swap(storage_);
    size_ = 0;
  }

 private:
  friend class DocumentReader;
  char* data() { return storage_.data(); }
  void reserveMore(std::size_t count);  // room for `count` more bytes after size_
  void push(char c) {
    reserveMore(1);
    storage_[size_++] = c;
  }

  std::string storage_;  // its size is the capacity: growing it zero-fills only the new part
  std::size_t size_ = 0;
};

class DocumentReader {
 public:
  explicit DocumentReader(std::vector<std::string> names);
  ~DocumentReader();
  DocumentReader(const DocumentReader&) = delete;
  DocumentReader& operator=(const DocumentReader&) = delete;

  // Replaces `block` with whole lines, line ends and all: at least `targetBytes` of them unless
  // the inputs end first, more when a line is longer. The block ends with a line end, so that
  // LineSplitter finds every line in it; a line without a line end at the end of an input is
  // given an LF. A CR LF is never cut in two. Returns false, with `block` empty, when every input
  // is done. The capacity of `block` is kept, so that a reused block reads without allocating.
  bool readLines(LineBlock& block, std::size_t targetBytes);

  // Appends all that is left of every input, line ends and all, to `buffer`. An input whose last
  // line has no line end is followed by an LF, so that it does not run into the next one.
  void appendRest(std::string& buffer);

  // Reads the next input whole into `bytes` (its earlier contents go), as it is, and names it in
  // `name` ("standard input" for "-"); false when every input is done. For documents that are
  // whole files (HTML pages).
  bool readWholeInput(std::string& bytes, std::string& name);

  // The first `count` bytes of the first input not yet read (fewer when it is shorter), without
  // using them up: the reads that follow still begin there. For choosing its encoding.
  std::string_view peekStart(std::size_t count);

  // Keeps a copy of the first `count` bytes of the first input as they are read (what an encoding
  // hint looks at after the run, as `--encoding auto` looks at them before it); see keptStart().
  void keepStart(std::size_t count) { keepStart_ = count; }
  // The bytes kept so far: the first input's first bytes, up to the count given to keepStart().
  std::string_view keptStart() const { return kept_; }

  // Inputs that open with a UTF-16 or UTF-32 byte order mark are read, not refused: for an
  // encoding named on the command line, or chosen from the mark.
  void allowWideText() { allowWideText_ = true; }

  // Some input could not be opened or read (each has been reported).
  bool failed() const { return failed_; }
  // An input was read but could not be used (the caller has reported it): failed() from now on.
  void markFailed() { failed_ = true; }

  // Some input was opened and read (an empty one counts): whole mode then has a document.
  bool openedAny() const { return opened_ != 0; }

  // Bytes read so far, over all inputs.
  std::uint64_t bytesRead() const { return bytesRead_; }

  // Moves the progress bar to `bytesDone` of all the input.
  void reportProgress(std::uint64_t bytesDone) { progress_.update(bytesDone); }

  // Erases the progress bar (done by the destructor too); call it before printing final messages.
  void finishProgress() { progress_.finish(); }

 private:
  bool openNext();  // opens the next input; false when there is none
  // Reads the first bytes of the input just opened into head_; false, reported, when it cannot be
  // read or is text in an encoding that the reader refuses.
  bool readHead();
  // Reads up to `count` bytes of the current input into `to`; 0 at its end or on a read error.
  std::size_t readSome(char* to, std::size_t count);
  void closeCurrent();
  void reportError(const std::string& name, int error);

  std::vector<std::string> names_;
  std::size_t nextName_ = 0;
  int fd_ = -1;
  std::string currentName_;
  std::string carry_;         // the start of a line that the last block could not hold whole
  std::string head_;          // the current input's first bytes, read to look for a byte order mark
  std::size_t headUsed_ = 0;  // of head_, given out by readSome already
  std::size_t opened_ = 0;
  bool failed_ = false;
  bool allowWideText_ = false;
  std::uint64_t bytesRead_ = 0;
  std::size_t keepStart_ = 0;
  std::string kept_;  // keptStart()
  ProgressBar progress_;
};

// Cuts a block from DocumentReader::readLines into its lines, without their line ends: CR LF, LF
// and a lone CR each end one. The next LF and the next CR are each found with memchr and kept
// until passed, so that every byte is searched once for each, however the lines end.
class LineSplitter {
 public:
  explicit LineSplitter(std::string_view block);
  // Sets `line` to the next line; false after the last one.
  bool next(std::string_view& line);

 private:
  std::size_t find(char c) const;  // the first `c` at or after pos_, or the block's size

  std::string_view block_;
  std::size_t pos_ = 0;
  std::size_t lf_;  // the first LF at or after pos_ once searched (else before pos_)
  std::size_t cr_;  // the same for CR
};

// The Unicode encoding whose byte order mark opens `head` (the first four bytes of an input, or all
// of a shorter one): "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE"; nullptr for none (UTF-8's
// mark is text like any other).
const char* wideUnicodeMark(std::string_view head);

// The sizes of the inputs when every one that exists is a regular file, else 0 (size unknown).
std::uint64_t knownInputSize(const std::vector<std::string>& names);

}  // namespace tavrin::cli
