#include "cli/document_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tavrin::cli {

namespace {

// The reads of whole mode.
constexpr std::size_t kChunkSize = std::size_t{1} << 20;

bool isStdin(const std::string& name) {
  return name == "-";
}

std::string displayName(const std::string& name) {
  return isStdin(name) ? "standard input" : name;
}

// The bytes a byte order mark takes at most: what is read of an input before its lines.
constexpr std::size_t kHeadSize = 4;

}  // namespace

const char* wideUnicodeMark(std::string_view head) {
  using namespace std::string_view_literals;
  if (head.starts_with("\xFF\xFE\0\0"sv)) return "UTF-32LE";
  if (head.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32BE";
  if (head.starts_with("\xFF\xFE"sv)) return "UTF-16LE";
  if (head.starts_with("\xFE\xFF"sv)) return "UTF-16BE";
  return nullptr;
}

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
  head_.clear();
  headUsed_ = 0;
}

bool DocumentReader::openNext() {
  closeCurrent();
  while (nextName_ < names_.size()) {
    currentName_ = names_[nextName_++];
    fd_ = isStdin(currentName_) ? STDIN_FILENO : open(currentName_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      reportError(currentName_, errno);
      continue;
    }
    if (readHead()) {
      ++opened_;
      return true;
    }
    closeCurrent();
  }
  return false;
}

bool DocumentReader::readHead() {
  head_.assign(kHeadSize, '\0');
  headUsed_ = 0;
  std::size_t size = 0;
  // Only a first byte that can open a mark waits for more (a terminal's user is not kept waiting).
  const auto mayBeMark = [this] {
    const auto first = static_cast<unsigned char>(head_[0]);
    return first == 0xFF || first == 0xFE || first == 0x00;
  };
  while (size < kHeadSize && (size == 0 || mayBeMark())) {
    const ssize_t n = read(fd_, head_.data() + size, kHeadSize - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reportError(currentName_, errno);
      return false;
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  head_.resize(size);
  const char* mark = allowWideText_ ? nullptr : wideUnicodeMark(head_);
  if (mark != nullptr) {
    // iconv's UTF-16 and UTF-32 read the mark and drop it.
    const std::string family(mark, 6);
    progress_.printLine("tavrin: " + displayName(currentName_) + ": the text is " + mark +
                        " (it opens with that byte order mark), but tavrin reads UTF-8 or GBK; "
                        "convert it first, e.g. with iconv -f " +
                        family + " -t UTF-8");
    failed_ = true;
    return false;
  }
  bytesRead_ += size;
  return true;
}

std::size_t DocumentReader::readSome(char* to, std::size_t count) {
  // What the first input gives out first is kept, up to keepStart_ bytes.
  const auto keep = [this, to](std::size_t n) {
    if (opened_ == 1 && kept_.size() < keepStart_) {
      kept_.append(to, std::min(n, keepStart_ - kept_.size()));
    }
    return n;
  };
  if (headUsed_ < head_.size()) {
    const std::size_t n = std::min(count, head_.size() - headUsed_);
    std::memcpy(to, head_.data() + headUsed_, n);
    headUsed_ += n;
    return keep(n);
  }
  for (;;) {
    const ssize_t n = read(fd_, to, count);
    if (n > 0) {
      bytesRead_ += static_cast<std::uint64_t>(n);
      return keep(static_cast<std::size_t>(n));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reportError(currentName_, errno);
    return 0;
  }
}

void LineBlock::reserveMore(std::size_t count) {
  if (storage_.size() - size_ >= count) return;
  storage_.resize(std::max(size_ + count, storage_.size() * 2));
}

namespace {

// Where a block may end: just after the last line end in [from, size), but not after a CR that is
// the last byte read, since an LF may follow it in the next read. 0 when there is none.
std::size_t lastCut(const char* bytes, std::size_t from, std::size_t size) {
  std::size_t i = size;
  if (i > from && bytes[i - 1] == '\r') --i;
  while (i > from) {
    const char c = bytes[i - 1];
    if (c == '\n' || c == '\r') return i;
    --i;
  }
  return 0;
}

// The bytes asked for in one read at least: a long line does not take many small reads.
constexpr std::size_t kMinRead = std::size_t{64} << 10;

}  // namespace

bool DocumentReader::readLines(LineBlock& block, std::size_t targetBytes) {
  block.size_ = 0;
  if (!carry_.empty()) {
    block.reserveMore(carry_.size());
    std::memcpy(block.data(), carry_.data(), carry_.size());
    block.size_ = carry_.size();
    carry_.clear();
  }
  std::size_t searchFrom = 0;  // no line end before this, but for a CR the last byte read
  while (fd_ >= 0 || openNext()) {
    bool inputEnded = false;
    std::size_t want = std::max(targetBytes, block.size_ + 1);
    for (;;) {
      while (block.size_ < want) {
        const std::size_t count = std::max(want - block.size_, kMinRead);
        block.reserveMore(count);
        const std::size_t n = readSome(block.data() + block.size_, count);
        if (n == 0) {
          inputEnded = true;
          break;
        }
        block.size_ += n;
      }
      if (inputEnded) break;
      const std::size_t cut = lastCut(block.data(), searchFrom, block.size_);
      if (cut != 0) {
        carry_.assign(block.data() + cut, block.size_ - cut);
        block.size_ = cut;
        return true;
      }
      // One line longer than the block so far: read on until it ends.
      searchFrom = block.size_ - 1;
      want = block.size_ + std::max(block.size_, kMinRead);
    }
    // The input has ended, and so has its last line, with or without a line end. An LF after a
    // last CR makes a CR LF, still one line end, that cannot pair with an LF of the next input.
    closeCurrent();
    if (block.size_ > 0 && block.data()[block.size_ - 1] != '\n') block.push('\n');
    if (block.size_ >= targetBytes) return true;
    searchFrom = block.size_;
  }
  return block.size_ > 0;
}

LineSplitter::LineSplitter(std::string_view block) : block_(block) {
  lf_ = find('\n');
  cr_ = find('\r');
}

std::size_t LineSplitter::find(char c) const {
  const void* at = std::memchr(block_.data() + pos_, c, block_.size() - pos_);
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - block_.data())
            : block_.size();
}

bool LineSplitter::next(std::string_view& line) {
  const std::size_t size = block_.size();
  if (pos_ == size) return false;
  if (lf_ < pos_) lf_ = find('\n');
  if (cr_ < pos_) cr_ = find('\r');
  const std::size_t end = std::min(lf_, cr_);
  line = block_.substr(pos_, end - pos_);
  if (end == size) {
    pos_ = size;
  } else {
    const bool crLf = end == cr_ && end + 1 == lf_ && lf_ != size;
    pos_ = end + (crLf ? 2 : 1);
  }
  return true;
}

bool DocumentReader::readWholeInput(std::string& bytes, std::string& name) {
  bytes.clear();
  if (fd_ < 0 && !openNext()) return false;
  name = displayName(currentName_);
  bytes += carry_;
  carry_.clear();
  const std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  while (const std::size_t n = readSome(chunk.get(), kChunkSize)) {
    bytes.append(chunk.get(), n);
    progress_.update(bytesRead_);
  }
  closeCurrent();
  return true;
}

std::string_view DocumentReader::peekStart(std::size_t count) {
  if (fd_ < 0 && !openNext()) return {};
  while (head_.size() < headUsed_ + count) {
    const std::size_t have = head_.size();
    head_.resize(headUsed_ + count);
    const ssize_t n = read(fd_, head_.data() + have, head_.size() - have);
    if (n < 0 && errno == EINTR) {
      head_.resize(have);
      continue;
    }
    head_.resize(have + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n < 0) reportError(currentName_, errno);
    if (n <= 0) break;
    bytesRead_ += static_cast<std::uint64_t>(n);
  }
  return std::string_view(head_).substr(headUsed_);
}

void DocumentReader::appendRest(std::string& buffer) {
  const std::unique_ptr<char[]> chunk(new char[kChunkSize]);
  for (;;) {
    if (fd_ < 0 && !openNext()) return;
    const std::size_t start = buffer.size();
    buffer += carry_;
    carry_.clear();
    while (const std::size_t n = readSome(chunk.get(), kChunkSize)) {
      buffer.append(chunk.get(), n);
      progress_.update(bytesRead_);
    }
    closeCurrent();
    if (buffer.size() > start && buffer.back() != '\n') buffer += '\n';
  }
}

}  // namespace tavrin::cli
