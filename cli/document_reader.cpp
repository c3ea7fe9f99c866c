#include "cli/document_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrin::cli {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

bool isStdin(const std::string& name) {
  return name == "-";
}

std::string displayName(const std::string& name) {
  return isStdin(name) ? "standard input" : name;
}

}  // namespace

std::uint64_t knownInputSize(const std::vector<std::string>& names) {
  std::uint64_t total = 0;
  for (const std::string& name : names) {
    struct stat st;
    const int rc = isStdin(name) ? fstat(STDIN_FILENO, &st) : stat(name.c_str(), &st);
    if (rc != 0) continue;  // reported when it is opened
    if (!S_ISREG(st.st_mode)) return 0;
    total += static_cast<std::uint64_t>(st.st_size);
  }
  return total;
}

DocumentReader::DocumentReader(std::vector<std::string> names)
    : names_(names.empty() ? std::vector<std::string>{"-"} : std::move(names)),
      buffer_(new char[kBufferSize]),
      progress_(knownInputSize(names_)) {}

DocumentReader::~DocumentReader() {
  closeCurrent();
}

void DocumentReader::reportError(const std::string& name, int error) {
  progress_.printLine("tavrin: " + displayName(name) + ": " + std::strerror(error));
  failed_ = true;
}

void DocumentReader::closeCurrent() {
  if (fd_ > STDIN_FILENO) close(fd_);
  fd_ = -1;
  pos_ = end_ = 0;
  afterCr_ = false;
}

bool DocumentReader::openNext() {
  closeCurrent();
  while (nextName_ < names_.size()) {
    currentName_ = names_[nextName_++];
    if (isStdin(currentName_)) {
      fd_ = STDIN_FILENO;
      return true;
    }
    fd_ = open(currentName_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ >= 0) return true;
    reportError(currentName_, errno);
  }
  return false;
}

bool DocumentReader::fill() {
  for (;;) {
    const ssize_t n = read(fd_, buffer_.get(), kBufferSize);
    if (n > 0) {
      pos_ = 0;
      end_ = static_cast<std::size_t>(n);
      bytesRead_ += static_cast<std::uint64_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reportError(currentName_, errno);
    pos_ = end_ = 0;
    return false;
  }
}

namespace {

// The first CR or LF in [from, to), or `to`. A plain loop: segmenting costs far more per byte.
const char* findLineEnd(const char* from, const char* to) {
  while (from != to && *from != '\n' && *from != '\r') ++from;
  return from;
}

}  // namespace

bool DocumentReader::appendLine(std::string& buffer) {
  const std::size_t start = buffer.size();
  for (;;) {
    if (fd_ < 0 && !openNext()) return false;
    for (;;) {
      if (pos_ == end_ && !fill()) break;
      if (afterCr_) {
        // The previous line ended at a CR that closed a read; an LF opening this one is its pair.
        afterCr_ = false;
        if (buffer_[pos_] == '\n') {
          ++pos_;
          continue;
        }
      }
      const char* from = buffer_.get() + pos_;
      const char* to = buffer_.get() + end_;
      const char* lineEnd = findLineEnd(from, to);
      buffer.append(from, static_cast<std::size_t>(lineEnd - from));
      pos_ = static_cast<std::size_t>(lineEnd - buffer_.get());
      if (lineEnd == to) continue;
      ++pos_;
      if (*lineEnd == '\r') {
        if (pos_ == end_) {
          afterCr_ = true;
        } else if (buffer_[pos_] == '\n') {
          ++pos_;
        }
      }
      return true;
    }
    // The input has ended: a last line without a line end is still a line.
    closeCurrent();
    if (buffer.size() > start) return true;
  }
}

void DocumentReader::appendRest(std::string& buffer) {
  for (;;) {
    if (fd_ < 0 && !openNext()) return;
    const std::size_t start = buffer.size();
    const bool afterCr = afterCr_;
    if (pos_ < end_) buffer.append(buffer_.get() + pos_, end_ - pos_);
    while (fill()) {
      buffer.append(buffer_.get(), end_);
      progress_.update(bytesRead_);
    }
    closeCurrent();
    // The LF of a CR LF whose CR ended the last line taken with appendLine.
    if (afterCr && buffer.size() > start && buffer[start] == '\n') buffer.erase(start, 1);
    if (buffer.size() > start && buffer.back() != '\n') buffer += '\n';
  }
}

}  // namespace tavrin::cli
