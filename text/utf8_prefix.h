// The fast path of UTF-8 decoding: the longest prefix of a text that is well-formed UTF-8, decoded
// by hand. Nearly every document is well-formed, and ICU's converter, general as it is, costs about
// as much as segmenting the text's runs. TextDecoder (text/decoder.h) decodes the prefix here and
// hands the rest, from the first byte that does not start a well-formed character, to ICU, which
// substitutes and counts the bad sequences. The prefix ends on a character boundary, where ICU's
// state is that of a fresh start, so the two together give exactly what ICU gives for the whole.
//
// What must stay equal: for every byte string, prefix + ICU's decoding of the rest is ICU's
// decoding of the whole, offsets included. So the prefix takes only what the Unicode standard calls
// well-formed (no overlong forms, no surrogates, nothing past U+10FFFF, no cut-off sequence) and
// leaves anything else to ICU.
//
// Ownership: none; writes into the caller's buffers. Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrin {

struct Utf8Prefix {
  std::size_t bytes = 0;  // how many bytes of the input were decoded
  std::size_t units = 0;  // how many UTF-16 code units were written
};

// Decodes the well-formed prefix of `bytes` to `out`, which must have room for bytes.size() code
// units (no character gives more units than bytes). When `offsets` is given, offsets[k] is set for
// every unit k written: base + the offset in `bytes` where its character starts (both units of a
// pair get the offset of its first byte).
Utf8Prefix decodeUtf8Prefix(std::string_view bytes, char16_t* out, uint32_t* offsets = nullptr,
                            uint32_t base = 0);

}  // namespace tavrin
