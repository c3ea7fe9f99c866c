#include "cli/output_format.h"

#include <unicode/ustring.h>

#include <algorithm>
#include <stdexcept>

#include "cli/document_segmenter.h"

namespace tavrin::cli {

namespace {

// ICU takes 32-bit lengths; longer texts go through in pieces that do not split a surrogate pair.
constexpr std::size_t kPieceUnits = std::size_t{1} << 24;

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}

void appendJsonUnits(std::string& out, std::u16string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0x20 && c != u'"' && c != u'\\') continue;
    appendUtf8(out, text.substr(plainFrom, i - plainFrom));
    plainFrom = i + 1;
    switch (c) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  appendUtf8(out, text.substr(plainFrom));
}

}  // namespace

void appendUtf8(std::string& out, std::u16string_view text) {
  while (!text.empty()) {
    std::size_t n = std::min(text.size(), kPieceUnits);
    if (n < text.size() && isHighSurrogate(text[n - 1])) --n;
    const std::size_t start = out.size();
    out.resize(start + 3 * n);
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data() + start, static_cast<int32_t>(3 * n), &written,
                       reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(n), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status)) throw std::runtime_error("UTF-16 to UTF-8 conversion failed");
    out.resize(start + static_cast<std::size_t>(written));
    text.remove_prefix(n);
  }
}

void appendJsonString(std::string& out, std::u16string_view text) {
  out += '"';
  appendJsonUnits(out, text);
  out += '"';
}

void appendPlainItems(std::string& out, const SegmentState& state) {
  bool first = true;
  forEachItem(state, [&](std::u16string_view item) {
    if (!first) out += ' ';
    first = false;
    appendUtf8(out, item);
  });
}

void appendJsonItems(std::string& out, const SegmentState& state) {
  out += "{\"words\":[";
  for (std::size_t i = 1; i <= state.resultCount(); ++i) {
    if (i > 1) out += ',';
    appendJsonString(out, state.resultList(i));
  }
  out += "],\"runs\":[";
  for (std::size_t i = 1; i <= state.runCount(); ++i) {
    if (i > 1) out += ',';
    appendJsonString(out, state.run(i));
  }
  out += "]}";
}

}  // namespace tavrin::cli
