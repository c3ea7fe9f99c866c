/*
 * Gives out a WARC file's bytes in order, from a descriptor or from memory, inflating gzip members
 * one after another. For gzip, read() refills in_ through fillRaw(), starts a member when none is
 * open and inflates straight into the caller's memory. On damage, recover() moves the raw input to
 * the next member, or to the end, and the read returns Break. While inflating, rawOffset_ must
 * stay the file offset just past the end of in_, because fileBytesRead() and seekRaw() count back
 * from it. members_ ties decompressed positions to file offsets and grows until forget() trims it.
 */
#include "warc/warc_input.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "warc/gzip_members.h"

namespace tavrin::warc {

namespace {

// Must stay larger than kMemberProbeBytes, which recover() subtracts from a full buffer.
constexpr std::size_t kInputBytes = std::size_t{256} << 10;

}  // namespace

struct WarcInput::Zlib {
  z_stream stream{};
  // Set only once inflateInit2() has succeeded, so that inflateEnd() never runs on a stream that
  // was not set up.
  bool ready = false;
  ~Zlib() {
    if (ready) inflateEnd(&stream);
  }
};

WarcInput::WarcInput() : in_(new char[kInputBytes]), z_(std::make_unique<Zlib>()) {}

// Defined here, where Zlib is a complete type, as the unique_ptr that deletes it requires.
WarcInput::~WarcInput() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<WarcInput> WarcInput::openFile(const std::string& path, std::uint64_t from) {
  std::unique_ptr<WarcInput> input(new WarcInput());
  input->fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (input->fd_ < 0) throw std::runtime_error(path + ": " + std::strerror(errno));
  // The object already owns the descriptor, so a throw from here on closes it.
  if (from != 0 && lseek(input->fd_, static_cast<off_t>(from), SEEK_SET) < 0) {
    throw std::runtime_error(path + ": " + std::strerror(errno));
  }
  input->base_ = from;
  input->rawOffset_ = from;
  input->fillRaw();
  input->gzip_ = input->inEnd_ >= 2 && static_cast<unsigned char>(input->in_[0]) == 0x1F &&
                 static_cast<unsigned char>(input->in_[1]) == 0x8B;
  return input;
}

std::unique_ptr<WarcInput> WarcInput::fromBytes(std::string_view bytes, std::uint64_t baseOffset) {
  std::unique_ptr<WarcInput> input(new WarcInput());
  input->bytes_ = bytes;
  input->base_ = baseOffset;
  input->rawOffset_ = baseOffset;
  input->gzip_ = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
                 static_cast<unsigned char>(bytes[1]) == 0x8B;
  return input;
}

std::size_t WarcInput::readRaw(char* to, std::size_t max) {
  if (fd_ < 0) {
    const std::uint64_t at = rawOffset_ - base_;
    // An offset at or past the end gives 0 bytes, and the subtraction cannot wrap around.
    const std::size_t n = at >= bytes_.size() ? 0 : std::min<std::size_t>(max, bytes_.size() - at);
    std::memcpy(to, bytes_.data() + at, n);
    rawOffset_ += n;
    return n;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, to, max);
    if (n >= 0) {
      rawOffset_ += static_cast<std::uint64_t>(n);
      return static_cast<std::size_t>(n);
    }
    // A signal that interrupts the call before any byte is read is no error: the read is tried
    // again.
    if (errno != EINTR) {
      throw std::runtime_error(std::string("cannot read at offset ") + std::to_string(rawOffset_) +
                               ": " + std::strerror(errno));
    }
  }
}

bool WarcInput::fillRaw() {
  if (inPos_ < inEnd_) return true;
  if (atEnd_) return false;
  inPos_ = 0;
  inEnd_ = readRaw(in_.get(), kInputBytes);
  if (inEnd_ == 0) atEnd_ = true;
  return inEnd_ != 0;
}

bool WarcInput::seekRaw(std::uint64_t offset) {
  // Within the buffer: no system call.
  const std::uint64_t bufferStart = rawOffset_ - inEnd_;
  // An offset equal to rawOffset_ counts as inside: the buffer is then simply used up, and the
  // next fillRaw() reads on from there.
  if (offset >= bufferStart && offset <= rawOffset_) {
    inPos_ = static_cast<std::size_t>(offset - bufferStart);
    return true;
  }
  inPos_ = inEnd_ = 0;
  atEnd_ = false;
  // Bytes in memory need no seek, since readRaw() works out its index from rawOffset_.
  if (fd_ >= 0 && lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    atEnd_ = true;
    return false;
  }
  rawOffset_ = offset;
  return true;
}

bool WarcInput::startMember() {
  z_stream& s = z_->stream;
  if (!z_->ready) {
    // Adding 16 makes zlib expect a gzip header and trailer, so inflate() checks the member's CRC
    // and reports Z_STREAM_END at its end. Later members reuse the same state through
    // inflateReset().
    if (inflateInit2(&s, 16 + MAX_WBITS) != Z_OK) return false;
    z_->ready = true;
  } else if (inflateReset(&s) != Z_OK) {
    return false;
  }
  memberStart_ = fileBytesRead();
  inMember_ = true;
  members_.push_back({position_, memberStart_});
  return true;
}

void WarcInput::recover(const std::string& why) {
  // Kept apart from memberStart_, which the next startMember() overwrites.
  damageOffset_ = memberStart_;
  damage_ = why;
  inMember_ = false;
  // The next member may begin anywhere after the damaged one's first byte (a member cut short
  // runs into the next one), so the search starts there. A candidate is taken only when it
  // inflates to the start of a WARC record, which a chance 1F 8B 08 inside deflate data does not.
  std::uint64_t from = memberStart_ + 1;
  for (;;) {
    if (!seekRaw(from)) return;
    // The buffer holds as much as it can from `from` on, so that every candidate but those near
    // the end of the file has kMemberProbeBytes after it to be tried on.
    std::memmove(in_.get(), in_.get() + inPos_, inEnd_ - inPos_);
    inEnd_ -= inPos_;
    inPos_ = 0;
    bool ended = atEnd_;
    while (!ended && inEnd_ < kInputBytes) {
      const std::size_t n = readRaw(in_.get() + inEnd_, kInputBytes - inEnd_);
      if (n == 0) ended = true;
      inEnd_ += n;
    }
    const std::string_view window(in_.get(), inEnd_);
    // A full window of 262144 bytes is searched only up to 262144 - 8192 = 253952, so that each
    // candidate has its probe bytes behind it. At the end of the input no more can come, so the
    // whole window is searched.
    const std::size_t searchable = ended ? window.size() : window.size() - kMemberProbeBytes;
    const std::size_t found = findWarcMember(window, 0, searchable);
    if (found != std::string_view::npos) {
      inPos_ = found;
      return;
    }
    if (ended) {
      inPos_ = inEnd_;
      atEnd_ = true;
      return;
    }
    // The next round starts at the first offset not searched. The last 8192 bytes are still in the
    // buffer, so seekRaw() keeps them and the memmove brings them to the front.
    from = rawOffset_ - inEnd_ + searchable;
  }
}

ReadStatus WarcInput::read(char* to, std::size_t max, std::size_t& count) {
  count = 0;
  if (!gzip_) {
    // What openFile() buffered to test for the magic bytes goes out first, and later reads bypass
    // in_. A count below max therefore does not mean the end.
    if (inPos_ < inEnd_) {
      count = std::min(max, inEnd_ - inPos_);
      std::memcpy(to, in_.get() + inPos_, count);
      inPos_ += count;
    } else if (!atEnd_) {
      count = readRaw(to, max);
      if (count == 0) atEnd_ = true;
    }
    position_ += count;
    return count != 0 ? ReadStatus::Data : ReadStatus::End;
  }
  z_stream& s = z_->stream;
  for (;;) {
    if (!inMember_) {
      if (!fillRaw()) return count != 0 ? ReadStatus::Data : ReadStatus::End;
      const auto* at = reinterpret_cast<const unsigned char*>(in_.get() + inPos_);
      // With a single byte left in the buffer only that one is tested; inflate() checks the second
      // when it arrives.
      if (at[0] != 0x1F || (inEnd_ - inPos_ >= 2 && at[1] != 0x8B)) {
        // Not a member where one should begin (padding, a damaged header, another format).
        memberStart_ = fileBytesRead();
        recover("these bytes begin no gzip member");
        return ReadStatus::Break;
      }
      if (!startMember()) throw std::runtime_error("zlib could not start inflating");
    }
    if (!fillRaw()) {
      recover("this gzip member is cut short (its data ends before the member does)");
      count = 0;
      return ReadStatus::Break;
    }
    s.next_in = reinterpret_cast<Bytef*>(in_.get() + inPos_);
    s.avail_in = static_cast<uInt>(inEnd_ - inPos_);
    s.next_out = reinterpret_cast<Bytef*>(to + count);
    s.avail_out = static_cast<uInt>(max - count);
    const int status = inflate(&s, Z_NO_FLUSH);
    // What zlib left unread may belong to the next member, so it stays in the buffer.
    inPos_ = inEnd_ - s.avail_in;
    const std::size_t made = (max - count) - s.avail_out;
    count += made;
    position_ += made;
    if (status == Z_STREAM_END) {
      inMember_ = false;
      // One call never joins the bytes of two members. A member that ended without giving any in
      // this call is passed over, so that Data does not come with a count of 0.
      if (count != 0) return ReadStatus::Data;
      continue;
    }
    // Z_BUF_ERROR only means that no progress was possible, for lack of input or of room.
    if (status == Z_OK || status == Z_BUF_ERROR) {
      if (count == max) return ReadStatus::Data;
      continue;  // needs more input: fillRaw() above reads it or finds the end
    }
    const std::string why = s.msg != nullptr ? s.msg : "zlib error " + std::to_string(status);
    recover("its gzip data is damaged (" + why + ")");
    count = 0;
    return ReadStatus::Break;
  }
}

std::uint64_t WarcInput::memberAt(std::uint64_t position) const {
  if (!gzip_) return base_ + position;
  // The last member that starts at or before the position.
  auto it = std::upper_bound(members_.begin(), members_.end(), position,
                             [](std::uint64_t p, const Member& m) { return p < m.position; });
  if (it == members_.begin()) return members_.empty() ? base_ : members_.front().offset;
  // Members that inflate to nothing share their position with the next one. With starts 0, 1000
  // and 1000, position 1000 gives the third, which holds the byte.
  return std::prev(it)->offset;
}

std::uint64_t WarcInput::nextMemberAfter(std::uint64_t position) const {
  if (!gzip_) return UINT64_MAX;
  auto it = std::upper_bound(members_.begin(), members_.end(), position,
                             [](std::uint64_t p, const Member& m) { return p < m.position; });
  return it == members_.end() ? UINT64_MAX : it->position;
}

void WarcInput::rewind(std::uint64_t position) {
  if (gzip_) throw std::logic_error("a gzip WARC input cannot be read again from an earlier place");
  // A plain file's reads go past in_ once its first bytes are given: what in_ holds is stale.
  inPos_ = inEnd_ = 0;
  // Plain bytes map one to one: with base_ 4096, position 100 is file offset 4196.
  seekRaw(base_ + position);
  position_ = position;
}

// Keeps the member that holds the position: with starts 0, 500 and 900, forget(600) drops only the
// first. The last member always stays, so memberAt() still has an answer.
void WarcInput::forget(std::uint64_t position) {
  while (members_.size() > 1 && members_[1].position <= position) members_.pop_front();
}

}  // namespace tavrin::warc
