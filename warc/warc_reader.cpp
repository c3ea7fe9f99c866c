/*
 * Scans a decompressed byte stream for WARC records through one sliding buffer and hands out views
 * into it. next() has seekVersionLine() put start_ on a version line, gathers the header and then
 * the whole block with fill(), and accepts the record only if an empty line follows the block. A
 * stream position is bufPosition_ plus an index into buf_, a sum that stays the same when fill()
 * moves the held bytes; pointers and views into buf_ may not survive a fill() and are made again
 * after it. report() sets quiet_, and a record that ends where its length says clears it.
 */
#include "warc/warc_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "warc/http_response.h"
#include "warc/payload_document.h"

namespace tavrin::warc {

namespace {

constexpr std::size_t kReadBytes = std::size_t{256} << 10;
// A WARC header is a few hundred bytes; one this long is not a header.
constexpr std::size_t kMaxHeaderBytes = std::size_t{1} << 20;
// After a record larger than this, the buffer goes back to kReadBytes.
constexpr std::size_t kUsualBufferBytes = std::size_t{8} << 20;
constexpr std::string_view kVersion = "WARC/1.";

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // CR goes too, since parseHeader() splits lines at LF alone.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Views into the header bytes held in buf_, good only until the next fill(). A field that the
// header lacks stays empty.
struct WarcHeader {
  std::string_view type, targetUri, recordId, contentType, contentLength;
};

// Sets only the fields it finds, so a caller that reuses `out` must pass the same header again; of
// a repeated field the last value wins.
void parseHeader(std::string_view header, WarcHeader& out) {
  std::size_t pos = header.find('\n');  // past the version line
  while (pos != std::string_view::npos && pos + 1 < header.size()) {
    const std::size_t lf = header.find('\n', pos + 1);
    // On a last line without LF, lf is npos: substr() cuts the huge count to what is left, and pos
    // then ends the loop.
    const std::string_view line = header.substr(pos + 1, lf - pos - 1);
    pos = lf;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (equalsIgnoringCase(name, "WARC-Type")) {
      out.type = value;
    } else if (equalsIgnoringCase(name, "WARC-Target-URI")) {
      out.targetUri = value;
      // WARC/1.0 writers put the URI in angle brackets; 1.1 writes it bare.
      if (value.size() >= 2 && value.front() == '<' && value.back() == '>') {
        out.targetUri = value.substr(1, value.size() - 2);
      }
    } else if (equalsIgnoringCase(name, "WARC-Record-ID")) {
      out.recordId = value;
    } else if (equalsIgnoringCase(name, "Content-Type")) {
      out.contentType = value;
    } else if (equalsIgnoringCase(name, "Content-Length")) {
      out.contentLength = value;
    }
  }
}

}  // namespace

WarcReader::WarcReader(std::unique_ptr<WarcInput> input, WarcProblemHandler onProblem)
    : input_(std::move(input)), onProblem_(std::move(onProblem)), buf_(kReadBytes, '\0') {}

// Without a handler the problem is still counted. quiet_ keeps seekVersionLine() from reporting
// the bytes skipped afterwards as a second problem.
void WarcReader::report(std::uint64_t offset, std::string message) {
  ++damaged_;
  quiet_ = true;
  if (onProblem_) onProblem_(WarcProblem{offset, std::move(message)});
}

// Bytes that arrive together with End or Break are held as well, so a caller may find fewer than
// `count` but loses none.
ReadStatus WarcReader::fill(std::size_t count) {
  while (end_ - start_ < count) {
    if (start_ != 0) {
      std::memmove(buf_.data(), buf_.data() + start_, end_ - start_);
      bufPosition_ += start_;
      end_ -= start_;
      start_ = 0;
      input_->forget(bufPosition_);
      if (buf_.size() > kUsualBufferBytes && end_ < kReadBytes && count < kReadBytes) {
        // After a very large record: the held bytes, now at the front, go to a usual buffer.
        std::string usual(kReadBytes, '\0');
        std::memcpy(usual.data(), buf_.data(), end_);
        buf_.swap(usual);
      }
    }
    // Each read gets at least 128 KiB of room. With 200 KiB held in a 256 KiB buffer only 56 KiB
    // are free, so it grows to 512 KiB; doubling keeps the copies few while a large record comes
    // in.
    if (buf_.size() - end_ < kReadBytes / 2) {
      buf_.resize(std::max(buf_.size() * 2, end_ + kReadBytes));
    }
    std::size_t got = 0;
    const ReadStatus status = input_->read(buf_.data() + end_, buf_.size() - end_, got);
    end_ += got;
    if (status != ReadStatus::Data) return status;
  }
  return ReadStatus::Data;
}

void WarcReader::dropBroken() {
  // The input reads next at bufPosition_ + end_; adding end_ before it is cleared keeps that true
  // for the emptied buffer.
  bufPosition_ += end_;
  start_ = end_ = 0;
  report(input_->damageOffset(), "gzip member skipped with the records in it: " + input_->damage());
}

bool WarcReader::seekVersionLine() {
  for (;;) {
    // Blank lines between records are allowed.
    for (;;) {
      const ReadStatus status = fill(1);
      if (status == ReadStatus::End) return false;
      if (status == ReadStatus::Break) {
        dropBroken();
        continue;
      }
      if (buf_[start_] != '\r' && buf_[start_] != '\n') break;
      ++start_;
    }
    const ReadStatus status = fill(kVersion.size());
    if (status == ReadStatus::Break) {
      dropBroken();
      continue;
    }
    // At the end of the file fewer than seven bytes may be held: the comparison then fails and
    // they are handled as bytes that begin no record.
    const std::string_view held(buf_.data() + start_, end_ - start_);
    if (held.substr(0, kVersion.size()) == kVersion) return true;
    const std::uint64_t offset = offsetOf(start_);
    if (!quiet_) {
      report(offset, "no WARC record begins here (no \"WARC/1.\" line); skipped to the next one");
    }
    // The next "WARC/1." at the start of a line.
    for (;;) {
      const std::string_view rest(buf_.data() + start_ + 1, end_ - start_ - 1);
      const std::size_t found = rest.find("\nWARC/1.");
      if (found != std::string_view::npos) {
        // One for the byte that `rest` leaves out, one for the LF: in "xx\nWARC/1.0" found is 1,
        // and start_ moves on by 3 to the 'W'.
        start_ += 1 + found + 1;
        break;
      }
      // Keep the last few bytes: the line may continue in the next read.
      start_ = std::max(start_, end_ - std::min<std::size_t>(end_ - start_, kVersion.size()));
      const ReadStatus more = fill(end_ - start_ + 1);
      if (more == ReadStatus::End) {
        start_ = end_;
        return false;
      }
      if (more == ReadStatus::Break) {
        dropBroken();
        break;
      }
    }
    // Fails after dropBroken(), which leaves nothing held; the outer loop then starts over.
    if (end_ - start_ >= kVersion.size() &&
        std::string_view(buf_.data() + start_, kVersion.size()) == kVersion) {
      return true;
    }
  }
}

void WarcReader::passOver(std::uint64_t block, std::uint64_t length) {
  const std::uint64_t end = block + length;  // where the empty line after the block begins
  for (;;) {
    const std::uint64_t member = input_->nextMemberAfter(block);
    // The four bytes of the empty line count as the record's. With the block at 1,000 and a length
    // of 300,000,000, a member that begins at 5,000 shows that the length is false.
    if (member < end + 4) {
      // The record's gzip member ends inside the block it claims: go on at the next member.
      start_ = static_cast<std::size_t>(member - bufPosition_);
      return;
    }
    if (bufPosition_ + end_ >= end + 4) break;
    // Every byte held before the block's end goes; those after it stay for the check below.
    start_ = static_cast<std::size_t>(std::min<std::uint64_t>(end_, end - bufPosition_));
    // One read more at a time: a gzip input's reads end where its members do.
    const ReadStatus status = fill(end_ - start_ + 1);
    if (status == ReadStatus::Break) {
      dropBroken();
      return;
    }
    if (status == ReadStatus::End) break;
  }
  if (bufPosition_ + end_ >= end + 4) {
    start_ = static_cast<std::size_t>(end - bufPosition_);
    if (std::string_view(buf_.data() + start_, 4) == "\r\n\r\n") {
      start_ += 4;
      quiet_ = false;
      return;
    }
  }
  // The file does not hold the block it claims: the next record may begin right after the header.
  if (input_->gzip()) {
    // A gzip input is not rewound: reading goes on at the claimed end, or after the held bytes
    // when they stop short of it.
    start_ = static_cast<std::size_t>(std::min<std::uint64_t>(end_, end - bufPosition_));
    return;
  }
  // The input, bufPosition_ and the empty buffer must change together, or later positions would
  // not match the bytes read.
  input_->rewind(block);
  bufPosition_ = block;
  start_ = end_ = 0;
}

bool WarcReader::next(WarcRecord& record) {
  for (;;) {
    if (!seekVersionLine()) return false;
    // Kept now, because start_ is already past the record when record.offset is set.
    const std::uint64_t offset = offsetOf(start_);
    // The header: up to the empty line.
    std::size_t headerEnd = std::string_view::npos;
    ReadStatus status = ReadStatus::Data;
    for (std::size_t searched = 0;;) {
      const std::string_view held(buf_.data() + start_, end_ - start_);
      headerEnd = held.find("\r\n\r\n", searched);
      if (headerEnd != std::string_view::npos || held.size() > kMaxHeaderBytes) break;
      // The empty line may be split between two reads with up to three of its bytes in the first:
      // after 1,000 bytes the search resumes at 997. Both numbers count from start_, so a move in
      // fill() does not upset them.
      searched = held.size() < 3 ? 0 : held.size() - 3;
      status = fill(held.size() + 1);
      if (status != ReadStatus::Data) break;
    }
    if (status == ReadStatus::Break) {
      dropBroken();
      continue;
    }
    if (headerEnd == std::string_view::npos) {
      report(offset, status == ReadStatus::End
                         ? "the file ends inside this record's WARC header; record skipped"
                         : "this record's WARC header has no end (no empty line); skipped");
      // One byte past the 'W', so that seekVersionLine() does not find this same line again.
      ++start_;
      continue;
    }
    WarcHeader header;
    parseHeader(std::string_view(buf_.data() + start_, headerEnd + 2), header);
    std::uint64_t length = 0;
    const std::string_view cl = header.contentLength;
    const auto [at, error] = std::from_chars(cl.data(), cl.data() + cl.size(), length);
    // The number must fill the whole value: "12abc" stops early, and a minus sign or a number
    // beyond 64 bits gives an error.
    if (cl.empty() || error != std::errc() || at != cl.data() + cl.size()) {
      report(offset, "this record's WARC header has no valid Content-Length; record skipped");
      ++start_;
      continue;
    }
    // Checked before `need` is computed, which bounds that sum and the buffer that fill() grows
    // for it.
    if (length > kMaxRecordBytes) {
      report(offset, "this record's block of " + std::to_string(length) +
                         " bytes is larger than the 256 MiB a record may hold; skipped");
      start_ += headerEnd + 4;
      passOver(bufPosition_ + start_, length);
      continue;
    }
    const std::size_t need = headerEnd + 4 + static_cast<std::size_t>(length) + 4;
    status = fill(need);  // may move the held bytes to the front of buf_
    const std::size_t blockStart = start_ + headerEnd + 4;
    // The bytes are the same, so every field set before is set again at its new place. `cl` is not
    // renewed and must not be used from here on.
    parseHeader(std::string_view(buf_.data() + start_, headerEnd + 2), header);  // views anew
    if (status == ReadStatus::Break) {
      dropBroken();
      continue;
    }
    if (status == ReadStatus::End) {
      report(offset, "the file ends inside this record (its Content-Length is " +
                         std::to_string(length) + " bytes, " + std::to_string(end_ - blockStart) +
                         " are left); record skipped");
      // Only the header is passed, since a false length may have covered whole records that can
      // still be found in the block.
      start_ = blockStart;
      continue;
    }
    if (std::string_view(buf_.data() + start_ + need - 4, 4) != "\r\n\r\n") {
      report(offset, "this record does not end where its Content-Length of " +
                         std::to_string(length) +
                         " bytes says (no empty line follows); record skipped");
      start_ = blockStart;
      continue;
    }
    const std::string_view block(buf_.data() + blockStart, static_cast<std::size_t>(length));
    // Only the index moves: the block stays in buf_ until a later fill(), so the views set below
    // outlive the return.
    start_ += need;
    quiet_ = false;

    record = {};
    record.offset = offset;
    record.type = header.type;
    record.targetUri = header.targetUri;
    record.recordId = header.recordId;
    if (header.type == "resource") {
      record.contentType = header.contentType;
      record.payload = block;
    } else if (header.type == "response") {
      HttpResponse response;
      // chunks_ and inflated_ are members, not locals, so a body that lies in them is still there
      // after next() returns.
      const std::string why = parseHttpResponse(block, response, chunks_, inflated_);
      if (!why.empty()) {
        report(offset, "response record for " + std::string(header.targetUri) + ": " + why +
                           "; record skipped");
        quiet_ = false;  // the record itself ended where it should
        continue;
      }
      if (response.status < 200 || response.status > 299) {
        ++skipped_;
        continue;
      }
      record.httpStatus = response.status;
      record.contentType = response.contentType;
      record.payload = response.body;
    } else {
      ++skipped_;
      continue;
    }
    if (!holdsText(record.contentType)) {
      ++skipped_;
      continue;
    }
    return true;
  }
}

}  // namespace tavrin::warc
