/*
 * Cuts a file into ranges by reading ahead into pending_ until a later member start shows where to
 * cut. next() hands out the bytes before the cut and keeps the rest as the start of the following
 * range, so offset_ stays the file offset of the first byte in pending_. At the end of the file
 * everything held is given out without a search.
 */
#include "warc/member_ranges.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "warc/gzip_members.h"

namespace tavrin::warc {

MemberRanges::MemberRanges(const std::string& path, std::size_t rangeBytes,
                           std::size_t maxRangeBytes)
    : path_(path),
      rangeBytes_(std::max<std::size_t>(rangeBytes, 1)),
      maxRangeBytes_(std::max(maxRangeBytes, rangeBytes_)) {
  fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
}

MemberRanges::~MemberRanges() {
  if (fd_ >= 0) close(fd_);
}

bool MemberRanges::readMore(std::size_t count) {
  const std::size_t had = pending_.size();
  pending_.resize(had + count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd_, pending_.data() + had + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Takes off the unfilled tail, so that the offset in the message is that of the first byte
      // not read.
      pending_.resize(had + got);
      throw std::runtime_error("cannot read at offset " +
                               std::to_string(offset_ + pending_.size()) + ": " +
                               std::strerror(errno));
    }
    if (n == 0) {
      atEnd_ = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  pending_.resize(had + got);
  return got != 0;
}

bool MemberRanges::next(std::string& bytes, std::uint64_t& offset) {
  for (;;) {
    const std::size_t searched = pending_.size();
    // Reads grow with a long member, so that each byte is searched a few times only.
    if (!atEnd_) readMore(std::max(rangeBytes_, pending_.size()));
    if (atEnd_) {
      if (pending_.empty()) return false;
      offset = offset_;
      offset_ += pending_.size();
      bytes.swap(pending_);
      pending_.clear();
      return true;
    }
    if (pending_.size() < rangeBytes_) continue;
    // A member that starts near the end of what was searched before is recognised only once
    // the bytes after its start are there.
    const std::size_t from = searched > kMemberProbeBytes ? searched - kMemberProbeBytes : 1;
    // The search starts at 1 or later, since a cut at the member that opens pending_ would give an
    // empty range; 0 therefore stands for no cut.
    const std::size_t cut = lastWarcMember(pending_, from);
    if (cut == 0) {
      if (pending_.size() >= maxRangeBytes_) {
        // offset_ is left alone, so bytesRead() still names the start of the member given up on.
        // The swap frees the memory, which clear() need not do.
        tooLong_ = true;
        std::string().swap(pending_);
        return false;
      }
      continue;
    }
    offset = offset_;
    offset_ += cut;
    bytes.assign(pending_, 0, cut);
    pending_.erase(0, cut);
    return true;
  }
}

}  // namespace tavrin::warc
