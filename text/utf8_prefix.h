// Decoding well-formed UTF-8 without ICU. ICU's converter took a tenth of `tavrin segment`'s time
// on Chinese text, almost all of it on bytes that are well formed, whose UTF-16 form is unique.
// This decodes the longest well-formed start of a text at several times that speed and stops at
// the first byte that does not begin a well-formed character (a stray continuation byte, an
// overlong form, an encoded surrogate, a value past U+10FFFF, a cut-off sequence); the decoder then
// hands the rest to ICU, whose handling of bad bytes (U+FFFD and counting) stays the only one.
// The prefix always ends at a character boundary, so ICU reads the rest exactly as it would have
// read it as part of the whole text.
//
// Ownership: none. Thread safety: pure; may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrin {

// Decodes the longest well-formed start of `bytes` into `out`, which must have room for
// bytes.size() code units, and returns the number of bytes decoded; `*units` is set to the number
// of code units written. When `offsets` is given (room for bytes.size() entries), offsets[k] is
// set to offsetBase plus the byte index in `bytes` at which the character of unit k starts (both
// units of a surrogate pair get the same index). When `unitMap` is given, each unit u is written
// as unitMap[u] (a one-to-one map of code units, such as normalising), and `*mapChanged`, when
// given, tells whether that changed any unit (it is false without a map).
std::size_t decodeWellFormedUtf8(std::string_view bytes, char16_t* out, std::size_t* units,
                                 uint32_t* offsets = nullptr, uint32_t offsetBase = 0,
                                 const char16_t* unitMap = nullptr, bool* mapChanged = nullptr);

}  // namespace tavrin
