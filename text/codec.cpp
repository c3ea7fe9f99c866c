/*
 * Converts text between UTF-16 and bytes. Decoding borrows the calling thread's TextDecoder, and
 * the strict forms run the lenient ones, then drop the result if anything was counted as bad.
 * UTF-8 output is sized for the worst case, filled without bounds checks and cut to length, while
 * GBK output goes through a converter kept per thread.
 */
#include "text/codec.h"

#include <unicode/localpointer.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "tavrin/errors.h"
#include "text/decoder.h"

namespace tavrin {

namespace {

std::u16string decodeWith(TextDecoder& decoder, std::string_view bytes, std::size_t* badSequences) {
  std::u16string out;
  const std::size_t bad = decoder.decodeAppend(bytes, out);
  if (badSequences) *badSequences = bad;
  return out;
}

}  // namespace

char* writeUtf8(std::u16string_view text, char* out) {
  // Pieces keep the macros' 32-bit index small.
  constexpr std::size_t kPieceUnits = std::size_t{1} << 20;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t pieceEnd = std::min(text.size(), i + kPieceUnits);
    int32_t n = 0;
    for (; i < pieceEnd; ++i) {
      UChar32 c = text[i];
      if (U16_IS_SURROGATE(c)) {
        // The look-ahead tests the end of the text, not of the piece, so a pair straddling two
        // pieces stays whole; i then ends one past pieceEnd and the next piece starts there.
        if (U16_IS_SURROGATE_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
          c = U16_GET_SUPPLEMENTARY(c, text[++i]);
        } else {
          c = 0xFFFD;
        }
      }
      U8_APPEND_UNSAFE(out, n, c);
    }
    out += n;
  }
  return out;
}

void appendUtf8(std::string& out, std::u16string_view text) {
  const std::size_t start = out.size();
  // A unit needs at most 3 bytes, and a surrogate pair takes 4 for its two units. For "a中" this
  // adds 6 bytes, of which 4 are kept.
  out.resize(start + kUtf8BytesPerUnit * text.size());
  char* end = writeUtf8(text, out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::u16string utf8ToUtf16(std::string_view bytes, std::size_t* badSequences) {
  return decodeWith(threadDecoder(Encoding::Utf8), bytes, badSequences);
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  appendUtf8(out, text);
  return out;
}

std::u16string gbkToUtf16(std::string_view bytes, std::size_t* badSequences) {
  return decodeWith(threadDecoder(Encoding::Gbk), bytes, badSequences);
}

std::optional<std::u16string> utf8ToUtf16Strict(std::string_view bytes) {
  std::size_t bad = 0;
  std::u16string text = utf8ToUtf16(bytes, &bad);
  // Only the count decides, so a U+FFFD properly encoded in the input is accepted.
  if (bad != 0) return std::nullopt;
  return text;
}

std::optional<std::u16string> gbkToUtf16Strict(std::string_view bytes) {
  std::size_t bad = 0;
  std::u16string text = gbkToUtf16(bytes, &bad);
  if (bad != 0) return std::nullopt;
  return text;
}

std::string utf16ToGbk(std::u16string_view text) {
  thread_local icu::LocalUConverterPointer converter = [] {
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUConverterPointer c(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) throw Error("ICU has no windows-936 converter");
    ucnv_setSubstChars(c.getAlias(), "?", 1, &status);
    return c;
  }();
  // Two bytes per unit at most, plus one for the terminator ICU adds; n leaves the terminator out.
  std::string out(text.size() * 2 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(
      converter.getAlias(), out.data(), static_cast<int32_t>(out.size()),
      reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw Error("UTF-16 to GBK conversion failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace tavrin
