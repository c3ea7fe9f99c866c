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

bool DocumentReader::appendLine(std::string& buffer) {
  const std::size_t start = buffer.size();
  for (;;) {
    if (fd_ < 0 && !openNext()) return false;
    for (;;) {
      if (pos_ == end_ && !fill()) break;
      const char* from = buffer_.get() + pos_;
      const void* lf = std::memchr(from, '\n', end_ - pos_);
      if (lf == nullptr) {
        buffer.append(from, end_ - pos_);
        pos_ = end_;
        continue;
      }
      const std::size_t n = static_cast<std::size_t>(static_cast<const char*>(lf) - from);
      buffer.append(from, n);
      pos_ += n + 1;
      if (buffer.size() > start && buffer.back() == '\r') buffer.pop_back();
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
    if (pos_ < end_) buffer.append(buffer_.get() + pos_, end_ - pos_);
    while (fill()) {
      buffer.append(buffer_.get(), end_);
      progress_.update(bytesRead_);
    }
    closeCurrent();
    if (buffer.size() > start && buffer.back() != '\n') buffer += '\n';
  }
}

}  // namespace tavrin::cli
