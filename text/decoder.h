// Decoding the bytes of one input document (UTF-8 or GBK) into UTF-16. Bad byte sequences become
// U+FFFD and are counted, so that a caller can warn once instead of stopping. Works on documents
// of any length: the bytes are fed to ICU in pieces. Well-formed UTF-8 is decoded without ICU
// (text/utf8_prefix.h) up to its first bad byte, if any, and ICU decodes the rest. On request it
// also says, for every code unit it writes, at which byte of the input that unit's character
// starts, so that tokens can point back into the caller's bytes.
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
  // ICU's functions take 32-bit lengths in places; it is fed pieces of this size, which keep
  // every length small.
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 24;

  explicit TextDecoder(Encoding encoding);
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  Encoding encoding() const { return encoding_; }

  // Appends the decoded bytes to `out` and returns the number of bad byte sequences among them.
  // Each call is a whole text: a sequence cut off at the end of `bytes` counts as bad. When
  // `byteOffsets` is given, it is replaced by one entry per code unit appended (the offset in
  // `bytes` where that unit's character starts); bytes must then be shorter than 4 GiB.
  // When `unitMap` is given, every unit appended is unitMap[unit] instead: a one-to-one map of
  // code units (normalising) applied as the units are made, which saves a pass over them.
  // `*asGiven`, when given, tells whether the units appended are exactly what `bytes` says in
  // UTF-8: well-formed UTF-8 that the map (if any) did not change.
  std::size_t decodeAppend(std::string_view bytes, std::u16string& out,
                           std::vector<uint32_t>* byteOffsets = nullptr,
                           const char16_t* unitMap = nullptr, bool* asGiven = nullptr);

  // The same through ICU alone, without the well-formed fast path: what decodeAppend must equal.
  std::size_t decodeAppendByIcu(std::string_view bytes, std::u16string& out,
                                std::vector<uint32_t>* byteOffsets = nullptr) {
    if (byteOffsets) byteOffsets->clear();
    return decodeWithIcu(bytes, 0, out, byteOffsets);
  }

 private:
  // ICU's decoding of bytes[from..] (from is 0 or a character boundary), appended to `out` and,
  // when given, to `byteOffsets` (offsets into the whole of `bytes`).
  std::size_t decodeWithIcu(std::string_view bytes, std::size_t from, std::u16string& out,
                            std::vector<uint32_t>* byteOffsets);

  Encoding encoding_;
  icu::LocalUConverterPointer converter_;
  std::size_t badSequences_ = 0;  // counted by the converter's callback during one call
};

// The calling thread's own decoder for `encoding`, made on first use and kept, for calls that
// decode a short text now and then (a word, a query) and need no decoder of their own.
TextDecoder& threadDecoder(Encoding encoding);

}  // namespace tavrin
