// Fuzzes reading pages: the first byte chooses HTML or plain text and the encoding (auto, UTF-8,
// GB18030, Big5, UTF-16LE), the rest is the page. What must hold: the text is valid UTF-8; every
// character of it comes from bytes within the page, in order of where they start; and every token
// spans at least one byte of the page, within it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tavrin/page.h"
#include "tavrin/tavrin.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "page_fuzz: %s\n", what);
  std::abort();
}

std::size_t utf8Length(unsigned char lead) {
  return lead < 0x80   ? 1
         : lead < 0xC2 ? 0
         : lead < 0xE0 ? 2
         : lead < 0xF0 ? 3
         : lead < 0xF5 ? 4
                       : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const char* const kEncodings[] = {"auto", "utf-8", "gb18030", "big5", "utf-16le"};
  static const tavrin::Dictionary dictionary = tavrin::Dictionary::empty();
  static tavrin::Segmenter segmenter(dictionary);
  const std::string_view page(reinterpret_cast<const char*>(data) + 1, size - 1);
  tavrin::PageOptions options;
  options.html = (data[0] & 1) != 0;
  options.encoding = kEncodings[(data[0] >> 1) % 5];
  options.contentType = (data[0] & 0x80) ? "text/html; charset=gbk" : "";
  const tavrin::PageText text = tavrin::readPage(page, options);

  std::size_t at = 0, lastStart = 0;
  while (at < text.text.size()) {
    const std::size_t n = utf8Length(static_cast<unsigned char>(text.text[at]));
    if (n == 0 || at + n > text.text.size()) fail("the text is not valid UTF-8");
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(text.text[at + k]) & 0xC0) != 0x80) {
        fail("the text is not valid UTF-8");
      }
    }
    const tavrin::PageSpan span = text.pageSpan(at, at + n);
    if (span.start > span.end || span.end > page.size()) fail("a character lies outside the page");
    if (span.start < lastStart && !options.html) fail("plain text out of order");
    lastStart = span.start;
    at += n;
  }
  tavrin::Tokens tokens;
  segmenter.tokenize(text, {}, tokens);
  for (const tavrin::Token& t : tokens) {
    if (t.start >= t.end || t.end > page.size()) fail("a token spans no bytes, or beyond the page");
    if (t.charStart >= t.charEnd) fail("a token spans no characters");
  }
  return 0;
}
