/*
 * Takes a captured HTTP response apart into status, content type and body, and undoes the body's
 * encodings. parseHttpResponse() reads the header line by line, then removes chunking before it
 * inflates, the reverse of the order in which a sender applies them. Each of the two steps fills
 * its own buffer from the caller. Errors come back as a phrase starting with "its", which needs a
 * subject in front; an empty string means success.
 */
#include "warc/http_response.h"

#include <zlib.h>

#include <charconv>
#include <cstdint>

namespace tavrin::warc {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The next line of `text` from `pos`, without its LF or CR LF; npos in `pos` when no LF is left.
std::string_view nextLine(std::string_view text, std::size_t& pos) {
  const std::size_t lf = text.find('\n', pos);
  if (lf == std::string_view::npos) {
    // An unfinished last line is not returned. The empty result looks like an empty line, so
    // callers must check pos to tell the two apart.
    pos = std::string_view::npos;
    return {};
  }
  std::string_view line = text.substr(pos, lf - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos = lf + 1;
  return line;
}

// Undoes a chunked Transfer-Encoding. A body cut short after whole chunks (a crawler's truncated
// capture) keeps what it has.
std::string unchunk(std::string_view body, std::string& out) {
  // For "5\r\nhello\r\n0\r\n\r\n" the first size line ends at 3, the data at 8 and its line end at
  // 10, where the size 0 finishes the body.
  out.clear();
  std::size_t pos = 0;
  while (pos < body.size()) {
    // A copy, so that pos still marks the start of the size line for the fallback below and for
    // the error message.
    std::size_t at = pos;
    std::string_view line = nextLine(body, at);
    // A size line without its LF is still read, so a final "0" cut off right there counts as a
    // proper end.
    if (at == std::string_view::npos) line = body.substr(pos);
    // Chunk extensions after a semicolon are dropped: "1a;x=y" leaves "1a", which is 26 bytes.
    line = trim(line.substr(0, line.find(';')));
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
    // The whole line has to be hex digits; "0x1a" fails, since parsing stops at the "x".
    if (error != std::errc() || end != line.data() + line.size() || line.empty()) {
      return "its chunked body has a bad chunk size at body byte " + std::to_string(pos);
    }
    // Trailer fields after the last chunk are not read.
    if (size == 0) return {};
    if (at == std::string_view::npos) return {};
    if (out.size() + size > kMaxBodyBytes) return "its body is larger than 256 MiB";
    // A chunk announced as 26 bytes with 10 left gives those 10; pos then equals the body's size,
    // no line end is demanded and the loop ends.
    const std::size_t take =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, body.size() - at));
    out.append(body.substr(at, take));
    pos = at + take;
    if (body.substr(pos, 2) == "\r\n") {
      pos += 2;
    } else if (body.substr(pos, 1) == "\n") {
      pos += 1;
    } else if (pos < body.size()) {
      return "its chunked body lacks the line end after the chunk at body byte " +
             std::to_string(at);
    }
  }
  return {};
}

// Inflates a gzip (windowBits 16 + 15), zlib (15) or raw deflate (-15) body.
std::string inflateBody(std::string_view body, int windowBits, std::string& out) {
  out.clear();
  z_stream s{};
  if (inflateInit2(&s, windowBits) != Z_OK) return "zlib could not start inflating its body";
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  s.avail_in = static_cast<uInt>(body.size());
  std::string why;
  for (;;) {
    const std::size_t had = out.size();
    if (had >= kMaxBodyBytes) {
      why = "its body inflates to more than 256 MiB";
      break;
    }
    // The room at least doubles each round, 64 KiB, 128 KiB, 256 KiB, so a large body needs few
    // rounds. Growing may move the buffer, which is why next_out is set again every time.
    out.resize(had + std::max<std::size_t>(64 << 10, had));
    s.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    s.avail_out = static_cast<uInt>(out.size() - had);
    const int status = inflate(&s, Z_NO_FLUSH);
    // Cuts the string back to what was really written, so that had is the true length in the next
    // round.
    out.resize(out.size() - s.avail_out);
    // Bytes after the end of the first compressed stream are ignored.
    if (status == Z_STREAM_END) break;
    // Each round offers fresh output room, so no progress with no input left means the data ran
    // out. An empty body ends here too, without an error.
    if (status == Z_BUF_ERROR && s.avail_in == 0) break;  // cut short: keep what inflated
    if (status != Z_OK && status != Z_BUF_ERROR) {
      why = std::string("its compressed body is damaged (") + (s.msg ? s.msg : "zlib error") + ")";
      break;
    }
  }
  // The loop is left by break, not by return, so that zlib's state is released after a failure as
  // well.
  inflateEnd(&s);
  return why;
}

}  // namespace

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string parseHttpResponse(std::string_view block, HttpResponse& out, std::string& chunks,
                              std::string& inflated) {
  out = {};
  std::size_t pos = 0;
  const std::string_view statusLine = nextLine(block, pos);
  // "HTTP/1.1 200 OK": the version, then a three-digit status.
  if (pos == std::string_view::npos || statusLine.substr(0, 5) != "HTTP/") {
    return "its block is not an HTTP response (no HTTP/ status line)";
  }
  const std::size_t space = statusLine.find(' ');
  const std::string_view code =
      space == std::string_view::npos ? std::string_view() : statusLine.substr(space + 1, 3);
  const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), out.status);
  // In "HTTP/1.1 200 OK" the space is at 8 and the code is "200". The length test refuses "20" at
  // the line's end, the end test refuses "20x".
  if (code.size() != 3 || error != std::errc() || end != code.data() + 3) {
    return "its HTTP status line has no status code";
  }
  std::string_view transferEncoding, contentEncoding;
  for (;;) {
    const std::string_view line = nextLine(block, pos);
    // Must come before the test for an empty line, or a header cut short would pass for a complete
    // one.
    if (pos == std::string_view::npos) return "its HTTP header has no end (no empty line)";
    if (line.empty()) break;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // folded or junk lines tell nothing here
    const std::string_view name = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (equalsIgnoringCase(name, "content-type")) {
      // When a header is repeated, the last one counts; the same holds for the two encodings
      // below.
      out.contentType = value;
    } else if (equalsIgnoringCase(name, "transfer-encoding")) {
      transferEncoding = value;
    } else if (equalsIgnoringCase(name, "content-encoding")) {
      contentEncoding = value;
    }
  }
  // The body is everything after the empty line; a Content-Length header is not consulted.
  out.body = block.substr(pos);
  if (!transferEncoding.empty() && !equalsIgnoringCase(transferEncoding, "identity")) {
    // The value is compared as a whole, so a list such as "gzip, chunked" is refused.
    if (!equalsIgnoringCase(transferEncoding, "chunked")) {
      return "its Transfer-Encoding " + std::string(transferEncoding) + " cannot be read";
    }
    if (std::string why = unchunk(out.body, chunks); !why.empty()) return why;
    out.body = chunks;
  }
  if (!contentEncoding.empty() && !equalsIgnoringCase(contentEncoding, "identity")) {
    int windowBits = 0;
    if (equalsIgnoringCase(contentEncoding, "gzip") ||
        equalsIgnoringCase(contentEncoding, "x-gzip")) {
      windowBits = 16 + MAX_WBITS;
    } else if (equalsIgnoringCase(contentEncoding, "deflate")) {
      // Servers send zlib-wrapped or raw deflate under this name: zlib's header tells.
      const bool wrapped = out.body.size() >= 2 && ((static_cast<unsigned char>(out.body[0]) << 8) |
                                                    static_cast<unsigned char>(out.body[1])) %
                                                           31 ==
                                                       0;
      // A zlib header read as a big-endian number is a multiple of 31: 0x78 0x9C is 30876, or 31
      // times 996. A negative value tells zlib to expect no header.
      windowBits = wrapped ? MAX_WBITS : -MAX_WBITS;
    } else {
      return "its Content-Encoding " + std::string(contentEncoding) + " cannot be read";
    }
    if (std::string why = inflateBody(out.body, windowBits, inflated); !why.empty()) return why;
    out.body = inflated;
  }
  return {};
}

}  // namespace tavrin::warc
