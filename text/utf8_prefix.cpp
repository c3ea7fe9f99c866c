#include "text/utf8_prefix.h"

#include <cstring>

namespace tavrin {

namespace {

inline bool continuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

template <bool kOffsets>
Utf8Prefix decode(std::string_view bytes, char16_t* out, uint32_t* offsets, uint32_t base) {
  const auto* const s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0, k = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      // Eight ASCII bytes at a time when the text has stretches of them.
      if (i + 8 <= n) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if ((w & 0x8080808080808080ULL) == 0) {
          for (int j = 0; j < 8; ++j) {
            out[k + j] = s[i + j];
            if constexpr (kOffsets) offsets[k + j] = base + static_cast<uint32_t>(i + j);
          }
          i += 8;
          k += 8;
          continue;
        }
      }
      out[k] = b;
      if constexpr (kOffsets) offsets[k] = base + static_cast<uint32_t>(i);
      ++i;
      ++k;
    } else if (b >= 0xE0 && b <= 0xEF) {
      // Three bytes: the second's range depends on the first (E0: no overlong forms, ED: no
      // surrogates).
      if (i + 3 > n) break;
      const unsigned char b1 = s[i + 1], b2 = s[i + 2];
      const unsigned char low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
      if (b1 < low || b1 > high || !continuation(b2)) break;
      out[k] = static_cast<char16_t>((b & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F));
      if constexpr (kOffsets) offsets[k] = base + static_cast<uint32_t>(i);
      i += 3;
      ++k;
    } else if (b >= 0xC2 && b <= 0xDF) {
      if (i + 2 > n || !continuation(s[i + 1])) break;
      out[k] = static_cast<char16_t>((b & 0x1F) << 6 | (s[i + 1] & 0x3F));
      if constexpr (kOffsets) offsets[k] = base + static_cast<uint32_t>(i);
      i += 2;
      ++k;
    } else if (b >= 0xF0 && b <= 0xF4) {
      // Four bytes: F0 needs 90..BF next (no overlong forms), F4 80..8F (nothing past U+10FFFF).
      if (i + 4 > n) break;
      const unsigned char b1 = s[i + 1], b2 = s[i + 2], b3 = s[i + 3];
      const unsigned char low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
      if (b1 < low || b1 > high || !continuation(b2) || !continuation(b3)) break;
      const uint32_t c = (b & 0x07u) << 18 | (b1 & 0x3Fu) << 12 | (b2 & 0x3Fu) << 6 | (b3 & 0x3Fu);
      out[k] = static_cast<char16_t>(0xD7C0 + (c >> 10));
      out[k + 1] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
      if constexpr (kOffsets) offsets[k] = offsets[k + 1] = base + static_cast<uint32_t>(i);
      i += 4;
      k += 2;
    } else {
      break;  // a continuation byte, C0, C1 or F5..FF: not the start of a character
    }
  }
  return {i, k};
}

}  // namespace

Utf8Prefix decodeUtf8Prefix(std::string_view bytes, char16_t* out, uint32_t* offsets,
                            uint32_t base) {
  return offsets ? decode<true>(bytes, out, offsets, base) : decode<false>(bytes, out, nullptr, 0);
}

}  // namespace tavrin
