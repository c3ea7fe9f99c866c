// Reading a WARC file (WARC/1.0 or 1.1, plain or gzip) record by record, as a stream: memory
// holds one record at a time, however large the file.
//
//   WarcReader reader(WarcInput::openFile("crawl.warc.gz"), [](const WarcProblem& p) {
//     std::fprintf(stderr, "offset %llu: %s\n", (unsigned long long)p.offset, p.message.c_str());
//   });
//   WarcRecord record;
//   while (reader.next(record)) use(record.targetUri, record.payload);
//
// next() gives the records that hold a page: `response` records with an HTTP response of status
// 2xx, and `resource` records, whose payload's Content-Type is text (see holdsText()). Other
// records (request, metadata, warcinfo, images, redirects) are skipped and counted. A damaged
// record (a WARC header without a valid Content-Length, a Content-Length that does not end at the
// record's end, a record cut short by the end of the file, a damaged gzip member, an HTTP message
// that cannot be read) is reported to the problem handler with its file offset and skipped;
// reading goes on at the next record, found by its "WARC/1." line or its gzip member. A record
// larger than kMaxRecordBytes is reported and passed over by its length when the file holds that
// many bytes for it (in its own gzip member, for a gzip file); when it does not, the length was
// false and the reading goes on at the next "WARC/1." line or member after its header.
//
// Ownership: the reader owns its input and its buffers; a record's views stay valid until the
// next call of next(). Thread safety: one thread at a time; readers of different files may run on
// different threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "warc/warc_input.h"

namespace tavrin::warc {

// The largest record block that is read; a larger record is reported and passed over unread.
inline constexpr std::uint64_t kMaxRecordBytes = std::uint64_t{256} << 20;

struct WarcRecord {
  std::uint64_t offset = 0;      // of the record in the file; in a gzip file, of its member
  std::string_view type;         // "response" or "resource"
  std::string_view targetUri;    // WARC-Target-URI, without angle brackets
  std::string_view recordId;     // WARC-Record-ID as written, "<urn:uuid:...>"
  std::string_view contentType;  // the payload's: the HTTP header's, or the record's
  int httpStatus = 0;            // the HTTP status of a response record; 0 for a resource
  // The page's bytes: for a response, the HTTP body after the empty line that ends the HTTP
  // header, with a chunked Transfer-Encoding undone and a gzip or deflate Content-Encoding
  // inflated; for a resource, the whole record block.
  std::string_view payload;
};

struct WarcProblem {
  std::uint64_t offset = 0;  // file offset of the damaged record, member or bytes
  std::string message;       // what was wrong and what was done, for a warning line
};
using WarcProblemHandler = std::function<void(const WarcProblem&)>;

class WarcReader {
 public:
  WarcReader(std::unique_ptr<WarcInput> input, WarcProblemHandler onProblem);

  // The next record that holds a page; false when the file is done.
  bool next(WarcRecord& record);

  std::uint64_t damaged() const { return damaged_; }  // problems reported
  std::uint64_t skipped() const { return skipped_; }  // sound records that hold no page
  std::uint64_t fileBytesRead() const { return input_->fileBytesRead(); }

 private:
  ReadStatus fill(std::size_t count);  // at least `count` bytes from start_, unless End or Break
  void report(std::uint64_t offset, std::string message);
  void dropBroken();       // after a Break: reports the damaged member, drops what is held
  bool seekVersionLine();  // start_ on the next "WARC/1." line; false at the end
  // Passes over the block of a record too large to hold, `length` bytes from decompressed
  // position `block` (held from start_ on), and the empty line after it, without holding it.
  // When the file does not hold them (it ends first, the record's gzip member does, or no empty
  // line follows), the claimed length was false: the next record is looked for after the header.
  void passOver(std::uint64_t block, std::uint64_t length);
  std::uint64_t offsetOf(std::size_t at) const { return input_->memberAt(bufPosition_ + at); }

  std::unique_ptr<WarcInput> input_;
  WarcProblemHandler onProblem_;
  std::string buf_;  // its size is the room; [start_, end_) is held
  std::size_t start_ = 0, end_ = 0;
  std::uint64_t bufPosition_ = 0;  // decompressed position of buf_[0]
  bool quiet_ = false;  // the bytes ahead follow a reported damage: skipping them is not news
  std::string chunks_, inflated_;
  std::uint64_t damaged_ = 0;
  std::uint64_t skipped_ = 0;
};

}  // namespace tavrin::warc
