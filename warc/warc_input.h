// The bytes of a WARC file as its records are written in it: a plain file as it is, a gzip file
// (one gzip member per record as crawlers write them, or the whole file in one member) as its
// members' decompressed bytes, one after the other. A file is gzip when it opens with the gzip
// magic bytes 1F 8B.
//
// A damaged gzip member (a deflate error, a member cut short by the end of the file, bytes
// between members that start no member) does not end the reading: read() stops with
// ReadStatus::Break, damage() says where and what, and the next read() goes on with the next
// gzip member found after the damaged one's start. Decompressed positions map back to the file
// offset of the member that holds them (memberAt()), so that problems are reported where a
// person can find them.
//
// Memory: a fixed input buffer and zlib's state; nothing grows with the file.
// Ownership: the input owns its file descriptor (or views caller-owned bytes that must outlive
// it). Thread safety: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace tavrin::warc {

enum class ReadStatus {
  Data,   // bytes were read
  End,    // the input is done
  Break,  // a damaged gzip member was dropped here; see damage()
};

class WarcInput {
 public:
  // Opens the file, to read it from file offset `from` (a record or gzip member start) on;
  // throws std::runtime_error naming it and the system's reason when it cannot be opened or read.
  static std::unique_ptr<WarcInput> openFile(const std::string& path, std::uint64_t from = 0);
  // Reads `bytes`, which held the file's bytes from `baseOffset` on (a range of whole members,
  // or of whole records for a plain file); offsets are reported as the file's.
  static std::unique_ptr<WarcInput> fromBytes(std::string_view bytes, std::uint64_t baseOffset);

  ~WarcInput();
  WarcInput(const WarcInput&) = delete;
  WarcInput& operator=(const WarcInput&) = delete;

  bool gzip() const { return gzip_; }

  // Reads up to `max` decompressed bytes into `to`; sets `count`.
  ReadStatus read(char* to, std::size_t max, std::size_t& count);

  // After ReadStatus::Break: the file offset of the damaged member and what was wrong with it.
  std::uint64_t damageOffset() const { return damageOffset_; }
  const std::string& damage() const { return damage_; }

  // The file offset of the gzip member holding decompressed position `position` (the position
  // itself for a plain file). Positions before the oldest that forget() kept map to that one.
  std::uint64_t memberAt(std::uint64_t position) const;
  // Positions before `position` will not be asked for again.
  void forget(std::uint64_t position);

  // In a gzip file, the decompressed position where the first member after the one holding
  // `position` begins; UINT64_MAX while none has begun (and always for a plain file).
  std::uint64_t nextMemberAfter(std::uint64_t position) const;
  // A plain file only: the next read() gives its bytes from decompressed position `position`
  // on again (a position given out before).
  void rewind(std::uint64_t position);

  // The file offset up to which its bytes have been consumed.
  std::uint64_t fileBytesRead() const { return rawOffset_ - (inEnd_ - inPos_); }

 private:
  WarcInput();
  std::size_t readRaw(char* to, std::size_t max);  // from the file or the bytes; 0 at the end
  bool fillRaw();                                  // refills in_ when it is used up
  bool seekRaw(std::uint64_t offset);              // positions the raw input at `offset`
  bool startMember();  // a member begins at the next raw byte; false when zlib cannot start
  // Drops the member that began at memberStart_ and looks for the next one after its start.
  void recover(const std::string& why);

  struct Member {
    std::uint64_t position;  // decompressed position of its first byte
    std::uint64_t offset;    // its file offset
  };

  int fd_ = -1;
  std::string_view bytes_;       // when reading from memory
  std::uint64_t base_ = 0;       // file offset of raw byte 0
  std::uint64_t rawOffset_ = 0;  // file offset just past the raw bytes read into in_
  bool gzip_ = false;
  bool atEnd_ = false;  // the raw input is done

  std::unique_ptr<char[]> in_;
  std::size_t inPos_ = 0, inEnd_ = 0;

  struct Zlib;
  std::unique_ptr<Zlib> z_;
  bool inMember_ = false;
  std::uint64_t memberStart_ = 0;  // file offset of the member being inflated
  std::uint64_t position_ = 0;     // decompressed bytes given out so far
  std::deque<Member> members_;

  std::uint64_t damageOffset_ = 0;
  std::string damage_;
};

}  // namespace tavrin::warc
