/*
 * Turns UTF-8 or GBK bytes into UTF-16 by feeding them to an ICU converter in pieces of at most 16
 * MiB. The constructor opens the converter and gives its callback the address of badSequences_;
 * decodeAppend resets both, then grows the output for each piece while the callback counts bad
 * sequences and has ICU write the substitutes. A converter that cannot be opened or set up, or a
 * conversion that fails, throws std::runtime_error.
 */
#include "cli/text_decoder.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace tavrin::cli {

namespace {

// ICU's functions take 32-bit lengths in places; pieces of this size keep every length small.
constexpr std::size_t kPieceBytes = std::size_t{1} << 24;

void U_CALLCONV countAndSubstitute(const void* context, UConverterToUnicodeArgs* args,
                                   const char* codeUnits, int32_t length,
                                   UConverterCallbackReason reason, UErrorCode* err) {
  // ICU also calls this for reset, close and clone, whose reason values come after UCNV_IRREGULAR;
  // they are not bad input and are not counted.
  if (reason <= UCNV_IRREGULAR) ++*static_cast<std::size_t*>(const_cast<void*>(context));
  UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, codeUnits, length, reason, err);
}

}  // namespace

const char* encodingName(InputEncoding encoding) {
  return encoding == InputEncoding::Gbk ? "gbk" : "utf-8";
}

TextDecoder::TextDecoder(InputEncoding encoding) {
  UErrorCode status = U_ZERO_ERROR;
  converter_ = ucnv_open(encoding == InputEncoding::Gbk ? "windows-936" : "UTF-8", &status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU has no converter for ") + encodingName(encoding));
  }
  // ICU keeps the address of this object's counter, so a decoder must stay where it was built.
  ucnv_setToUCallBack(converter_, countAndSubstitute, &badSequences_, nullptr, nullptr, &status);
  if (U_FAILURE(status)) {
    // A constructor that throws gets no destructor call, so the converter is closed here.
    ucnv_close(converter_);
    throw std::runtime_error("cannot set up the ICU converter");
  }
}

TextDecoder::~TextDecoder() {
  ucnv_close(converter_);
}

std::size_t TextDecoder::decodeAppend(std::string_view bytes, std::u16string& out) {
  // Drops any half-read sequence left behind by a call that threw part way.
  ucnv_resetToUnicode(converter_);
  badSequences_ = 0;
  const char* source = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  std::size_t written = out.size();
  for (;;) {
    const char* pieceEnd = source + std::min<std::size_t>(kPieceBytes, end - source);
    // The last piece makes ICU flush, which reports a sequence cut off at the end; at earlier
    // piece ends ICU holds such bytes for the next piece.
    const bool last = pieceEnd == end;
    // Neither encoding makes more code units than bytes (plus one flushed substitution).
    out.resize(written + static_cast<std::size_t>(pieceEnd - source) + 2);
    UErrorCode status = U_ZERO_ERROR;
    UChar* target = reinterpret_cast<UChar*>(out.data() + written);
    ucnv_toUnicode(converter_, &target, reinterpret_cast<UChar*>(out.data() + out.size()), &source,
                   pieceEnd, nullptr, last, &status);
    written = static_cast<std::size_t>(reinterpret_cast<char16_t*>(target) - out.data());
    // ICU has moved source and target past what it converted, so the next pass resumes there
    // without loss or repetition.
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;  // the loop grows the buffer and goes on
    if (U_FAILURE(status)) throw std::runtime_error("text conversion failed");
    if (last) break;
  }
  out.resize(written);
  return badSequences_;
}

}  // namespace tavrin::cli
