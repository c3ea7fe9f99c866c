/*
 * Writes a document's segmentation as UTF-8, either as items separated by spaces or as a JSON
 * object of words and runs. Both forms read a SegmentState and end in appendUtf8, the JSON one
 * after escaping. Everything is appended to the caller's string, whose earlier content stays.
 */
#include "cli/output_format.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "cli/document_segmenter.h"

namespace tavrin::cli {

namespace {

// Copies unescaped stretches whole: for a"b it appends a, then the escaped quote, then b after the
// loop. Escaped units are never surrogates, so no pair is split.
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
  // ICU's per-character macros, writing straight into the output: items are short, so a library
  // call per item would cost more than the conversion. Pieces keep the macros' 32-bit index small.
  constexpr std::size_t kPieceUnits = std::size_t{1} << 20;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t pieceEnd = std::min(text.size(), i + kPieceUnits);
    const std::size_t start = out.size();
    // Room for the worst case, as U8_APPEND_UNSAFE checks no bounds. A unit takes at most 3 bytes
    // and a pair 4; the extra U8_MAX_LENGTH covers a pair whose trail lies past pieceEnd.
    out.resize(start + 3 * (pieceEnd - i) + U8_MAX_LENGTH);
    char* bytes = out.data() + start;
    int32_t n = 0;
    for (; i < pieceEnd; ++i) {
      UChar32 c = text[i];
      if (U16_IS_SURROGATE(c)) {
        // Tested against text.size(), not pieceEnd, so a pair across two pieces stays whole; the
        // next piece then starts after its trail.
        if (U16_IS_SURROGATE_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
          c = U16_GET_SUPPLEMENTARY(c, text[++i]);
        } else {
          // An unpaired surrogate has no UTF-8 form.
          c = 0xFFFD;
        }
      }
      U8_APPEND_UNSAFE(bytes, n, c);
    }
    out.resize(start + static_cast<std::size_t>(n));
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
    // A flag, not out.empty(), since out may already hold text.
    if (!first) out += ' ';
    first = false;
    appendUtf8(out, item);
  });
}

void appendJsonItems(std::string& out, const SegmentState& state) {
  out += "{\"words\":[";
  // resultList and run count from 1, so the last index is the count itself.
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
