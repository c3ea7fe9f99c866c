// readPage and PageText (tavrin/page.h): choosing the encoding (web/charset.h), decoding the page
// (web/page_decoder.h), extracting the text of HTML (web/html_text.h), and the map from the text
// back to the page.
#include "tavrin/page.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "web/charset.h"
#include "web/html_depth.h"
#include "web/html_text.h"
#include "web/page_decoder.h"

namespace tavrin {

namespace {

bool isAuto(std::string_view name) {
  return name.size() == 4 && (name[0] | 0x20) == 'a' && (name[1] | 0x20) == 'u' &&
         (name[2] | 0x20) == 't' && (name[3] | 0x20) == 'o';
}

bool isWellFormedUtf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());  // pages are shorter than 2 GiB
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) return false;
  }
  return true;
}

// Whether (the first 64 KiB of) `bytes` decode in the encoding without a bad sequence; one at the
// end of a sample cut off is a character cut in two.
bool decodesCleanly(std::string_view bytes, const std::string& canonical) {
  constexpr std::size_t kSample = std::size_t{64} << 10;
  thread_local web::DecodedPage scratch;
  web::decodePage(bytes.substr(0, std::min(bytes.size(), kSample)), 0, canonical, scratch);
  return scratch.invalidSequences <= (bytes.size() > kSample ? 1u : 0u);
}

// ICU's detector's answer (a canonical name) when it is fairly sure; else, since it is seldom sure
// of a short text, GB18030 or Big5-HKSCS when the bytes are valid in it (GB18030 first: it reads
// GBK and GB2312, the most common, and nearly every Big5 text too); else the detector's answer
// when it is not far off; else empty.
std::string guessEncoding(std::string_view bytes, bool html) {
  const web::Detection detected = web::detectCharset(bytes, html);
  const std::string best =
      detected.label.empty() ? std::string() : web::canonicalEncoding(detected.label, true);
  if (!best.empty() && detected.confidence >= 50) return best;
  for (const char* label : {"gb18030", "big5-hkscs"}) {
    const std::string canonical = web::canonicalEncoding(label, false);
    if (decodesCleanly(bytes, canonical)) return canonical;
  }
  return detected.confidence >= 25 ? best : std::string();
}

// The converter to read the page with, and why.
struct Choice {
  std::string canonical;
  EncodingSource source = EncodingSource::Given;
  std::size_t markBytes = 0;
};

Choice chooseEncoding(std::string_view bytes, const PageOptions& options) {
  Choice choice;
  if (!isAuto(options.encoding)) {
    choice.canonical = web::canonicalEncoding(options.encoding, false);
    if (choice.canonical.empty()) {
      throw PageError("unknown encoding \"" + std::string(options.encoding) +
                      "\": ICU has no converter by that name; give one such as utf-8, gbk, "
                      "gb18030, big5, big5-hkscs, utf-16le or utf-16be, or auto");
    }
    return choice;
  }
  const std::string_view mark = web::byteOrderMark(bytes, &choice.markBytes);
  if (!mark.empty()) {
    choice.canonical = web::canonicalEncoding(mark, false);
    choice.source = EncodingSource::ByteOrderMark;
    return choice;
  }
  const std::string_view header = web::contentTypeCharset(options.contentType);
  if (!header.empty()) {
    choice.canonical = web::canonicalEncoding(header, true);
    choice.source = EncodingSource::HttpHeader;
    if (!choice.canonical.empty()) return choice;
  }
  if (options.html) {
    const std::string declared = web::prescanCharset(bytes);
    if (!declared.empty()) {
      choice.canonical = web::canonicalEncoding(declared, true);
      choice.source = EncodingSource::DeclaredInPage;
      if (!choice.canonical.empty()) return choice;
    }
  }
  choice.source = EncodingSource::Detected;
  if (web::isAscii(bytes)) {
    choice.canonical = "UTF-8";
    choice.source = EncodingSource::Default;
    return choice;
  }
  // Bytes beyond ASCII that are well-formed UTF-8 throughout are all but never anything else;
  // the detector is asked only about the rest.
  if (isWellFormedUtf8(bytes)) {
    choice.canonical = "UTF-8";
    choice.source = EncodingSource::WellFormedUtf8;
    return choice;
  }
  choice.canonical = guessEncoding(bytes, options.html);
  if (choice.canonical.empty()) {
    // Too little text for the detector, and not UTF-8: the most common encoding of Chinese pages
    // that are not UTF-8, and the one that reads every GBK and GB2312 page.
    choice.canonical = web::canonicalEncoding("gb18030", false);
    choice.source = EncodingSource::Default;
  }
  return choice;
}

}  // namespace

const char* encodingSourceName(EncodingSource source) {
  switch (source) {
    case EncodingSource::Given:
      return "given";
    case EncodingSource::ByteOrderMark:
      return "bom";
    case EncodingSource::HttpHeader:
      return "http-header";
    case EncodingSource::DeclaredInPage:
      return "meta";
    case EncodingSource::WellFormedUtf8:
      return "utf-8-valid";
    case EncodingSource::Detected:
      return "detected";
    case EncodingSource::Default:
      return "default";
  }
  return "given";
}

bool isKnownEncoding(std::string_view name, std::string* canonical) {
  const std::string found = web::canonicalEncoding(name, false);
  if (canonical) *canonical = web::displayEncoding(found);
  return !found.empty();
}

bool isLineEncoding(std::string_view name) {
  const std::string canonical = web::canonicalEncoding(name, false);
  return !canonical.empty() && web::cutsAtLineEnds(canonical);
}

std::string detectEncoding(std::string_view bytes, int* confidence) {
  const web::Detection guess = web::detectCharset(bytes, false);
  const std::string canonical = guessEncoding(bytes, false);
  if (confidence) *confidence = canonical.empty() ? 0 : guess.confidence;
  return canonical.empty() ? std::string() : web::displayEncoding(canonical);
}

void PageText::clear() {
  text.clear();
  title.clear();
  description.clear();
  encoding.clear();
  encodingSource = EncodingSource::Given;
  invalidSequences = 0;
  likelyEncoding.clear();
  damage.clear();
  byteStart_.clear();
  byteEnd_.clear();
  charStart_.clear();
  charEnd_.clear();
  charAtByte_.clear();
}

PageSpan PageText::pageSpanOfChars(std::size_t charStart, std::size_t charEnd) const {
  PageSpan span;
  // Text read as it is (no HTML) keeps only where each character starts, and then where the page
  // ends: one entry more than it has characters.
  const bool plain = byteEnd_.size() != byteStart_.size();
  const std::size_t n = plain ? byteStart_.size() - 1 : byteStart_.size();
  if (n == 0) return span;
  charStart = std::min(charStart, n - 1);
  charEnd = std::clamp(charEnd, charStart + 1, n);
  span.start = byteStart_[charStart];
  if (plain) {
    span.end = std::max<std::size_t>(byteStart_[charEnd], span.start);
    span.charStart = charStart;
    span.charEnd = charEnd;
    return span;
  }
  span.end = std::max<std::size_t>(byteEnd_[charEnd - 1], span.start);
  span.charStart = charStart_[charStart];
  span.charEnd = std::max<std::size_t>(charEnd_[charEnd - 1], span.charStart);
  return span;
}

PageSpan PageText::pageSpan(std::size_t byteStart, std::size_t byteEnd) const {
  const auto first =
      std::upper_bound(charAtByte_.begin(), charAtByte_.end(), static_cast<uint32_t>(byteStart));
  const auto last =
      std::lower_bound(charAtByte_.begin(), charAtByte_.end(), static_cast<uint32_t>(byteEnd));
  const std::size_t from =
      first == charAtByte_.begin() ? 0 : static_cast<std::size_t>(first - charAtByte_.begin()) - 1;
  return pageSpanOfChars(from, static_cast<std::size_t>(last - charAtByte_.begin()));
}

void readPage(std::string_view bytes, const PageOptions& options, PageText& out) {
  out.clear();
  if (bytes.size() >= static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
    throw PageError(
        "a page of 2 GiB or more is not read (its offsets are 32-bit); cut it into "
        "smaller documents");
  }
  // The parser's tree of a page takes some twenty times the page's size.
  constexpr std::size_t kMostHtmlBytes = std::size_t{256} << 20;
  if (options.html && bytes.size() > kMostHtmlBytes) {
    throw PageError("an HTML page of " + std::to_string(bytes.size() >> 20) +
                    " MiB is not parsed (at most 256 MiB; its tree would take some twenty times "
                    "that in memory); read it as plain text, without html, or cut it up");
  }
  const Choice choice = chooseEncoding(bytes, options);
  out.encoding = web::displayEncoding(choice.canonical);
  out.encodingSource = choice.source;

  thread_local web::DecodedPage decoded;
  web::decodePage(bytes, choice.markBytes, choice.canonical, decoded);
  out.invalidSequences = decoded.invalidSequences;

  if (options.html) {
    thread_local web::HtmlText html;
    web::extractHtmlText(decoded, html);
    if (html.tooDeep) {
      out.damage = "its HTML nests elements more than " + std::to_string(web::kMaxHtmlDepth) +
                   " deep; the tags below that depth were left out and their text kept";
    }
    out.text.swap(html.text);
    out.title.swap(html.title);
    out.description.swap(html.description);
    const std::size_t n = html.charFrom.size();
    out.byteStart_.resize(n);
    out.byteEnd_.resize(n);
    out.charStart_.resize(n);
    out.charEnd_.resize(n);
    const std::size_t pageChars = decoded.chars();
    for (std::size_t k = 0; k < n; ++k) {
      const uint32_t from = html.charFrom[k];
      const uint32_t to = html.charTo[k];
      out.charStart_[k] = from;
      out.charEnd_[k] = to;
      out.byteStart_[k] =
          static_cast<uint32_t>(from < pageChars ? decoded.charBytes[from] : bytes.size());
      out.byteEnd_[k] =
          to > from ? static_cast<uint32_t>(decoded.charBytesEnd(to - 1)) : out.byteStart_[k];
    }
    // Where each character of the text starts in it, for pageSpan().
    out.charAtByte_.clear();
    out.charAtByte_.reserve(out.byteStart_.size());
    for (std::size_t i = 0; i < out.text.size(); ++i) {
      if ((static_cast<unsigned char>(out.text[i]) & 0xC0) != 0x80) {
        out.charAtByte_.push_back(static_cast<uint32_t>(i));
      }
    }
  } else {
    // The text is the decoded page itself: its buffers are taken as they are (the thread's
    // scratch gets this PageText's old ones), and where a character ends in the page is where the
    // next one starts, so that a page of any size holds two numbers a character beside its text.
    out.text.swap(decoded.utf8);
    out.charAtByte_.swap(decoded.charUtf8);
    out.byteStart_.swap(decoded.charBytes);
    out.byteStart_.push_back(static_cast<uint32_t>(decoded.pageBytes));
    out.byteEnd_.clear();
    out.charStart_.clear();
    out.charEnd_.clear();
  }
  // Bytes that many sequences are not valid in were probably written in another encoding.
  if (out.invalidSequences >= 2 && out.invalidSequences * 50 >= bytes.size()) {
    const std::string likely = guessEncoding(bytes, options.html);
    if (!likely.empty() && likely != choice.canonical)
      out.likelyEncoding = web::displayEncoding(likely);
  }
  // A huge page's buffers are not kept by the thread.
  if (decoded.utf8.capacity() > (std::size_t{64} << 20)) decoded = web::DecodedPage();
}

PageText readPage(std::string_view bytes, const PageOptions& options) {
  PageText out;
  readPage(bytes, options, out);
  return out;
}

}  // namespace tavrin
