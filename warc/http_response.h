// The HTTP response inside a WARC `response` record: its status, its Content-Type and its body as
// the page's bytes, with a chunked Transfer-Encoding undone and a gzip or deflate
// Content-Encoding inflated.
//
// Ownership: the caller owns the record block and the scratch buffers the views may point into.
// Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin::warc {

// The most bytes a body may inflate to; a larger one is refused rather than held.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{256} << 20;

struct HttpResponse {
  int status = 0;                // 200, 404, ...
  std::string_view contentType;  // the header's value as sent; empty when there is none
  std::string_view body;         // the page's bytes: into the block, or into a scratch buffer
};

// Parses `block`, the record's block: status line, header lines, an empty line, the body. Returns
// "" on success, else what was wrong in words fit for a warning. `chunks` and `inflated` are
// scratch buffers kept by the caller, so that reading many records does not allocate each time.
std::string parseHttpResponse(std::string_view block, HttpResponse& out, std::string& chunks,
                              std::string& inflated);

// Case-insensitive ASCII equality.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace tavrin::warc
