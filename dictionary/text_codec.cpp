/*
 * Converts between UTF-16 and two byte encodings, UTF-8 and GBK, through ICU. Both decoders go
 * through decodeWith, which replaces bad input and counts it; the strict variants decode the same
 * way and return nothing when that count is not zero. A UConverter carries state between calls, so
 * each thread opens its own on first use and keeps it.
 */
#include "dictionary/text_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/ustring.h>

#include <memory>
#include <stdexcept>

namespace tavrin {

namespace {

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openGbk() {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open("windows-936", &status));
  if (U_FAILURE(status)) throw std::runtime_error("ICU has no windows-936 converter");
  return c;
}

// Counts the substitutions ICU makes while decoding, then substitutes as usual.
struct CountingContext {
  std::size_t count = 0;
};

void U_CALLCONV countAndSubstitute(const void* context, UConverterToUnicodeArgs* args,
                                   const char* codeUnits, int32_t length,
                                   UConverterCallbackReason reason, UErrorCode* err) {
  // The later reasons are reset, close and clone notices, not bad input. A close comes when the
  // CountingContext is long gone, so the context must not be touched for them.
  if (reason <= UCNV_IRREGULAR) {
    ++static_cast<CountingContext*>(const_cast<void*>(context))->count;
  }
  // ICU would read a non-null context here as its own option string, so ours is not passed on.
  UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, reason, err);
}

std::u16string decodeWith(UConverter* conv, std::string_view bytes, std::size_t* badSequences) {
  CountingContext ctx;
  UErrorCode status = U_ZERO_ERROR;
  // Set on every call because the converter outlives ctx, which lies on this stack frame.
  ucnv_setToUCallBack(conv, countAndSubstitute, &ctx, nullptr, nullptr, &status);
  // No byte yields more than one UTF-16 unit: "a中" is 4 bytes in UTF-8 and gives 2 units. The
  // extra one is for ICU's terminator.
  std::u16string out(bytes.size() + 1, u'\0');
  status = U_ZERO_ERROR;
  const int32_t n = ucnv_toUChars(conv, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                  static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("text conversion failed");
  out.resize(static_cast<std::size_t>(n));
  if (badSequences) *badSequences = ctx.count;
  return out;
}

Converter openUtf8() {
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open("UTF-8", &status));
  if (U_FAILURE(status)) throw std::runtime_error("ICU has no UTF-8 converter");
  return c;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view bytes, std::size_t* badSequences) {
  thread_local Converter conv = openUtf8();
  return decodeWith(conv.get(), bytes, badSequences);
}

std::string utf16ToUtf8(std::u16string_view text) {
  // A unit takes at most 3 bytes; a surrogate pair takes 4 for its two, and a lone surrogate
  // becomes U+FFFD, 3 bytes.
  std::string out(text.size() * 3, '\0');
  int32_t n = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &n,
                     reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                     0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) throw std::runtime_error("UTF-16 to UTF-8 conversion failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::u16string gbkToUtf16(std::string_view bytes, std::size_t* badSequences) {
  thread_local Converter conv = openGbk();
  return decodeWith(conv.get(), bytes, badSequences);
}

std::optional<std::u16string> utf8ToUtf16Strict(std::string_view bytes) {
  std::size_t bad = 0;
  std::u16string text = utf8ToUtf16(bytes, &bad);
  // Tests the count, not the text, so a correctly encoded U+FFFD in the input is accepted.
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
  thread_local Converter conv = [] {
    Converter c = openGbk();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(c.get(), "?", 1, &status);
    return c;
  }();
  // At most 2 bytes per unit, plus the terminator.
  std::string out(text.size() * 2 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                                    reinterpret_cast<const UChar*>(text.data()),
                                    static_cast<int32_t>(text.size()), &status);
  if (U_FAILURE(status)) throw std::runtime_error("UTF-16 to GBK conversion failed");
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace tavrin
