// A gzip WARC file cut into ranges of whole gzip members, read as raw bytes and not inflated, so
// that each range can be inflated and read on a thread of its own (WarcInput::fromBytes): the
// reading thread only looks for member starts (gzip_members.h), which costs a scan for the gzip
// magic bytes. A range read this way gives the records, and the damage, that reading the whole
// file in one go gives, at the same file offsets.
//
// Ownership: owns the open file. Thread safety: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrin::warc {

class MemberRanges {
 public:
  // Opens the file; throws std::runtime_error naming it and the system's reason.
  MemberRanges(const std::string& path, std::size_t rangeBytes,
               std::size_t maxRangeBytes = kMaxRangeBytes);
  ~MemberRanges();
  MemberRanges(const MemberRanges&) = delete;
  MemberRanges& operator=(const MemberRanges&) = delete;

  // A member this long (compressed), or a file in one member, is not held whole: tooLong() tells
  // the caller to read the rest as a stream instead.
  static constexpr std::size_t kMaxRangeBytes = std::size_t{64} << 20;

  // The next range, about rangeBytes long (a member that is longer makes a longer one), into
  // `bytes`, with its file offset; false when the file is done or tooLong(). Throws
  // std::runtime_error on a read error.
  bool next(std::string& bytes, std::uint64_t& offset);

  // No member start was found in maxRangeBytes: the rest of the file, from bytesRead() (a member
  // start), is to be read in one stream (WarcInput::openFile(path, bytesRead())).
  bool tooLong() const { return tooLong_; }

  std::uint64_t bytesRead() const { return offset_; }  // given out in ranges so far

 private:
  bool readMore(std::size_t count);  // appends up to `count` bytes to pending_; false at the end

  std::string path_;
  int fd_ = -1;
  std::size_t rangeBytes_;
  std::size_t maxRangeBytes_;
  std::string pending_;  // read, not given out yet; starts at a member start
  std::uint64_t offset_ = 0;
  bool atEnd_ = false;
  bool tooLong_ = false;
};

}  // namespace tavrin::warc
