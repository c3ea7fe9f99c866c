// Decoding a whole page in any encoding that ICU has a converter for into UTF-8, keeping for every
// character where it starts in the page's bytes, so that text taken from the decoded page can be
// traced back to the bytes it came from. Bad byte sequences become U+FFFD and are counted.
//
// Ownership: a DecodedPage owns its buffers; reusing one reuses their memory.
// Thread safety: one DecodedPage per thread; decodePage keeps no state between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::web {

struct DecodedPage {
  std::string utf8;                // the decoded page
  std::vector<uint32_t> charUtf8;  // per character: its first byte in utf8
  std::vector<uint32_t>
      charBytes;              // per character: its first byte in the page (+ the mark skipped)
  std::size_t pageBytes = 0;  // the page's size, where the last character ends
  std::size_t invalidSequences = 0;

  std::size_t chars() const { return charUtf8.size(); }
  // Where character k ends in the page.
  std::size_t charBytesEnd(std::size_t k) const {
    return k + 1 < charBytes.size() ? charBytes[k + 1] : pageBytes;
  }
  std::size_t charUtf8End(std::size_t k) const {
    return k + 1 < charUtf8.size() ? charUtf8[k + 1] : utf8.size();
  }
  // The character whose UTF-8 holds byte `at` of utf8 (at < utf8.size()).
  std::size_t charAtUtf8(std::size_t at) const;
};

// Decodes page[skip..] (skip: a byte order mark's length, or 0) with the converter `encoding` (an
// ICU canonical name). Offsets count from the page's first byte. The page must be shorter than
// 2 GiB; throws tavrin::Error when ICU cannot open the converter.
void decodePage(std::string_view page, std::size_t skip, const std::string& encoding,
                DecodedPage& out);

}  // namespace tavrin::web
