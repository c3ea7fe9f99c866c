// The byte encodings that tavrin reads: documents, word lists and queries arrive as UTF-8 or as
// GBK (code page 936, the Simplified Chinese Windows code page).
//
// Ownership: none. Thread safety: may be used from any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrin {

enum class Encoding {
  Utf8,  // UTF-8; a leading byte order mark is text like any other (word lists excepted)
  Gbk,   // GBK as Windows code page 936 defines it
};

// "UTF-8" or "GBK", as messages name the encoding.
const char* encodingName(Encoding encoding);

// The number of byte sequences in `bytes` that are not valid in the encoding: those that a
// Segmenter reads as U+FFFD. 0 for valid text.
std::size_t countInvalidSequences(std::string_view bytes, Encoding encoding);

}  // namespace tavrin
