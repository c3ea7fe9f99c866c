// Pages as a crawler fetches them: bytes in any encoding that ICU knows (GB18030, Big5, Big5-HKSCS,
// UTF-16, ...), plain text or HTML, made into the UTF-8 text that a Segmenter reads, with the way
// back from every character of that text to the bytes of the page.
//
//   tavrin::PageOptions options;
//   options.encoding = "auto";                         // or a name: "gb18030", "big5", "utf-8"
//   options.html = true;
//   options.contentType = "text/html; charset=gbk";   // the HTTP header, when there is one
//   tavrin::PageText page = tavrin::readPage(bytes, options);
//
//   tavrin::Tokens tokens;
//   segmenter.tokenize(page, tokenOptions, tokens);   // offsets into `bytes`, not into page.text
//   // page.title, page.description, page.encoding and page.encodingSource describe the page.
//
// The encoding: a name given is read as ICU reads it (but GB2312, which people and pages say of GBK
// text, is read as GBK, its superset). With "auto", the first rule that answers wins: a byte order
// mark (UTF-8, UTF-16LE/BE, UTF-32LE/BE, GB18030), which is skipped; then the charset of the
// Content-Type header; then, for HTML, the charset that the page declares in its first 1024 bytes
// (<meta charset=...> or <meta http-equiv="Content-Type" content="...; charset=...">, found as
// browsers prescan a page); then UTF-8 for bytes that are all ASCII (EncodingSource::Default) or
// well-formed UTF-8 throughout (WellFormedUtf8); then ICU's charset detector (Detected: a guess;
// see detectEncoding()); then GB18030 (Default). Declared names are read as browsers read them:
// GB2312 and GBK as GBK (code page 936), Big5 as Big5-HKSCS, ISO-8859-1 as windows-1252.
//
// HTML: the text is extracted with an HTML5 parser (gumbo), entities decoded; script, style,
// template and noscript elements and comments give no text. Block elements (p, div, h1..., li, tr,
// td, th, ...) and br end a line of text, so that words never run across them. The title and the
// meta description are kept apart, in `title` and `description`, and are not part of `text`.
//
// Offsets: PageText::pageSpan() gives, for a stretch of `text`, the bytes and the characters of
// the page it came from; a character from an entity (&amp;, &#x4E2D;) spans the whole entity, and
// a token whose characters lie on both sides of an inline tag (中<b>国</b>) spans the tag too.
// Segmenter::tokenize(const PageText&, ...) gives tokens whose offsets are already the page's:
// start/end in the page's bytes, charStart/charEnd in characters of the decoded page (after the
// byte order mark, when "auto" found one; a mark in a page read in a named encoding is read as the
// converter reads it).
//
// Errors: readPage throws PageError for an encoding name that ICU does not know (naming it), for
// a page of 2 GiB or more (offsets are 32-bit) and for an HTML page over 256 MiB (the parser's tree
// takes some twenty times the page); bytes not valid in the encoding become U+FFFD and are
// counted.
//
// Ownership: a PageText owns its text and its map; reusing one reuses their memory. Thread safety:
// readPage may run on any number of threads at once, each with its own PageText.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/errors.h"

namespace tavrin {

// An encoding name that ICU does not know, or a page too large to read.
class PageError : public Error {
 public:
  using Error::Error;
};

// How the encoding that a page was read in was chosen.
enum class EncodingSource {
  Given,           // the caller named it
  ByteOrderMark,   // the page opens with a byte order mark
  HttpHeader,      // the charset of the Content-Type header given with the page
  DeclaredInPage,  // <meta charset> or <meta http-equiv="Content-Type"> near the page's start
  WellFormedUtf8,  // nothing declared, and the bytes beyond ASCII are well-formed UTF-8 throughout
  Detected,        // ICU's charset detector: a guess
  Default,         // nothing to go by: UTF-8 for ASCII; GB18030 when the detector has no answer
};

// "given", "bom", "http-header", "meta", "utf-8-valid", "detected" or "default", as --json
// output names it.
const char* encodingSourceName(EncodingSource source);

struct PageOptions {
  std::string_view encoding = "auto";  // an ICU converter name or alias, or "auto"
  bool html = false;                   // extract the text of an HTML page
  std::string_view contentType;        // the HTTP Content-Type value; only its charset is read
};

// Where a stretch of a PageText's text lies in the page.
struct PageSpan {
  std::size_t start = 0;  // the page's bytes
  std::size_t end = 0;
  std::size_t charStart = 0;  // characters (code points) of the decoded page
  std::size_t charEnd = 0;
};

class PageText {
 public:
  std::string text;         // UTF-8, to segment; for HTML, the extracted text, a line per block
  std::string title;        // HTML: the <title>, spaces collapsed; else empty
  std::string description;  // HTML: <meta name="description" content>, spaces collapsed
  std::string encoding;     // the encoding read in, as ICU names it ("GB18030", "UTF-8", ...)
  EncodingSource encodingSource = EncodingSource::Given;
  std::size_t invalidSequences = 0;  // byte sequences not valid in `encoding`, read as U+FFFD
  // When many byte sequences were not valid: the encoding that ICU's detector takes the page for
  // (differing from `encoding`), else empty. For a warning that names the likely encoding.
  std::string likelyEncoding;
  // HTML: why the page was not read as written, for a warning, else empty. A page that nests its
  // elements more than 4,096 deep (a parser's tree that deep costs time with the square of the
  // depth) is read with the tags below that depth left out: their text is kept.
  std::string damage;

  bool encodingGuessed() const { return encodingSource == EncodingSource::Detected; }

  // The page bytes and characters that text[byteStart, byteEnd) came from; byteStart < byteEnd
  // must lie on character boundaries of `text`, within it.
  PageSpan pageSpan(std::size_t byteStart, std::size_t byteEnd) const;
  // The same by characters of `text`: [charStart, charEnd), charStart < charEnd.
  PageSpan pageSpanOfChars(std::size_t charStart, std::size_t charEnd) const;

  void clear();

 private:
  friend void readPage(std::string_view bytes, const PageOptions& options, PageText& out);
  friend struct PageTextBuilder;
  // Per character of `text`: where it starts and ends in the page, in bytes and in characters.
  std::vector<uint32_t> byteStart_, byteEnd_, charStart_, charEnd_;
  std::vector<uint32_t> charAtByte_;  // per character of `text`, its first byte in `text`
};

// Reads a page into `out` (whose earlier contents go, its memory kept).
void readPage(std::string_view bytes, const PageOptions& options, PageText& out);
PageText readPage(std::string_view bytes, const PageOptions& options = {});

// Whether ICU knows `name` as an encoding ("auto" is not one); its canonical name into
// `canonical` when given.
bool isKnownEncoding(std::string_view name, std::string* canonical = nullptr);

// Whether text in the encoding can be cut into lines at its LF and CR bytes: they are the line ends
// of UTF-8, GBK, GB18030, Big5 and the like, but bytes of other characters in UTF-16 and UTF-32.
// False for a name ICU does not know.
bool isLineEncoding(std::string_view name);

// The encoding that "auto" would guess for `bytes` ("GB18030", "Big5", "UTF-8", ...): ICU's
// detector when it is fairly sure; for a short text, which it seldom is sure of, GB18030 or
// Big5-HKSCS when the bytes are valid in it. `confidence`: the detector's (0..100). Empty, with
// confidence 0, when there is no guess.
std::string detectEncoding(std::string_view bytes, int* confidence = nullptr);

}  // namespace tavrin
