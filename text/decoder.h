// Decoding the bytes of one input document (UTF-8 or GBK) into UTF-16. Bad byte sequences become
// U+FFFD and are counted, so that a caller can warn once instead of stopping. Works on documents
// of any length: the bytes are fed to ICU in pieces. Well-formed UTF-8 is decoded by hand up to
// the first bad byte (text/utf8_prefix.h), which gives the same text faster. On request it also
// says, for every code unit it writes, at which byte of the input that unit's character starts, so
// that tokens can point back into the caller's bytes.
//
// Ownership: each decoder owns one ICU converter and reuses it for every call.
// Thread safety: one decoder per thread.
#pragma once

#include <unicode/localpointer.h>
#include <unicode/ucnv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/encoding.h"

namespace tavrin {

class TextDecoder {
 public:
  explicit TextDecoder(Encoding encoding);
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  Encoding encoding() const { return encoding_; }

  // Bytes are decoded in pieces of this size: ICU's functions take 32-bit lengths in places, and
  // the output grows with what is decoded.
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 24;

  // Appends the decoded bytes to `out` and returns the number of bad byte sequences among them.
  // Each call is a whole text: a sequence cut off at the end of `bytes` counts as bad. When
  // `byteOffsets` is given, it is replaced by one entry per code unit appended (the offset in
  // `bytes` where that unit's character starts); bytes must then be shorter than 4 GiB.
  std::size_t decodeAppend(std::string_view bytes, std::u16string& out,
                           std::vector<uint32_t>* byteOffsets = nullptr);

 private:
  Encoding encoding_;
  icu::LocalUConverterPointer converter_;
  std::size_t badSequences_ = 0;  // counted by the converter's callback during one call
};

// The calling thread's own decoder for `encoding`, made on first use and kept, for calls that
// decode a short text now and then (a word, a query) and need no decoder of their own.
TextDecoder& threadDecoder(Encoding encoding);

}  // namespace tavrin
