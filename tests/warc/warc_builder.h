// Writing WARC files for the tests: records, HTTP responses, chunked bodies and gzip members, put
// together piece by piece so that a test knows the file offset of every piece.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

// An HTTP response message: status line, the header lines given (each without its CR LF), an
// empty line, the body.
inline std::string httpMessage(int status, const std::vector<std::string>& headers,
                               std::string_view body) {
  std::string m = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
  for (const std::string& h : headers) m += h + "\r\n";
  m += "\r\n";
  m += body;
  return m;
}

// A WARC record; `length` replaces the true Content-Length when it is not -1.
inline std::string warcRecord(std::string_view type, std::string_view uri, std::string_view id,
                              std::string_view contentType, std::string_view block,
                              long long length = -1, std::string_view version = "WARC/1.1") {
  std::string r(version);
  r += "\r\nWARC-Type: ";
  r += type;
  r += "\r\nWARC-Record-ID: ";
  r += id;
  r += "\r\nWARC-Date: 2026-12-24T00:00:00Z\r\n";
  if (!uri.empty()) {
    r += "WARC-Target-URI: ";
    r += uri;
    r += "\r\n";
  }
  r += "Content-Type: ";
  r += contentType;
  r += "\r\nContent-Length: " +
       std::to_string(length < 0 ? static_cast<long long>(block.size()) : length) + "\r\n\r\n";
  r += block;
  r += "\r\n\r\n";
  return r;
}

// A response record holding a 200 response with the page and its Content-Type.
inline std::string pageRecord(std::string_view uri, std::string_view id, std::string_view page,
                              std::string_view pageType = "text/html; charset=utf-8") {
  return warcRecord("response", uri, id, "application/http; msgtype=response",
                    httpMessage(200, {"Content-Type: " + std::string(pageType)}, page));
}

// `body` in chunks of at most `size` bytes, as chunked Transfer-Encoding sends it.
inline std::string chunked(std::string_view body, std::size_t size) {
  std::string out;
  char hex[32];
  for (std::size_t at = 0; at < body.size(); at += size) {
    const std::string_view piece = body.substr(at, size);
    std::snprintf(hex, sizeof hex, "%zx\r\n", piece.size());
    out += hex;
    out += piece;
    out += "\r\n";
  }
  return out + "0\r\n\r\n";
}

// `bytes` as one gzip member.
inline std::string gzipMember(std::string_view bytes) {
  z_stream s{};
  if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&s, bytes.size()) + 32, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.avail_in = static_cast<uInt>(bytes.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(out.size() - s.avail_out);
  deflateEnd(&s);
  return out;
}

// A file put together from pieces; `damaged` marks the pieces the reader must report.
struct Piece {
  std::string bytes;
  bool damaged = false;
};

struct BuiltFile {
  std::string bytes;
  std::vector<unsigned long long> damagedOffsets;  // file offsets of the damaged pieces
};

inline BuiltFile join(const std::vector<Piece>& pieces) {
  BuiltFile file;
  for (const Piece& p : pieces) {
    if (p.damaged) file.damagedOffsets.push_back(file.bytes.size());
    file.bytes += p.bytes;
  }
  return file;
}

}  // namespace tavrin::test
