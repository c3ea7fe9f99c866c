#include "text/utf8_prefix.h"

#include <cstring>

namespace tavrin {

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline bool continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The most bytes of `left` that whole three-byte characters can fill.
inline std::ptrdiff_t bytesWhole3(std::ptrdiff_t left) {
  return left - left % 3;
}

// Decodes without or with offsets, mapping each unit or not; the template keeps the offset stores
// and the map out of the plain loop.
template <bool kOffsets, bool kMap>
std::size_t decode(std::string_view bytes, char16_t* out, std::size_t* units, uint32_t* offsets,
                   uint32_t offsetBase, const char16_t* unitMap, bool* mapChanged) {
  unsigned changed = 0;  // nonzero once the map has changed a unit
  const auto put = [unitMap, &changed](char16_t unit) {
    if constexpr (kMap) {
      const char16_t mapped = unitMap[unit];
      changed |= static_cast<unsigned>(mapped ^ unit);
      return mapped;
    } else {
      return unit;
    }
  };
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* s = begin;
  const unsigned char* const end = begin + bytes.size();
  char16_t* d = out;
  const auto note = [&](std::size_t count) {
    if constexpr (kOffsets) {
      const auto at = offsetBase + static_cast<uint32_t>(s - begin);
      for (std::size_t k = 0; k < count; ++k) offsets[(d - out) + k] = at;
    }
  };
  while (s < end) {
    // Eight ASCII bytes at once: Latin text, digits and markup between the Chinese.
    if (end - s >= 8) {
      uint64_t w;
      std::memcpy(&w, s, 8);
      if ((w & kHighBits) == 0) {
        for (int k = 0; k < 8; ++k) {
          if constexpr (kOffsets)
            offsets[(d - out) + k] = offsetBase + static_cast<uint32_t>(s - begin) + k;
          d[k] = put(s[k]);
        }
        s += 8;
        d += 8;
        continue;
      }
    }
    const unsigned char c = s[0];
    if (c < 0x80) {
      note(1);
      *d++ = put(c);
      s += 1;
    } else if (c >= 0xE0 && c < 0xF0) {
      // Three bytes: the Chinese characters and their punctuation, mostly several in a row, which
      // this loop takes without going back to the test for ASCII. The value tells the forms that
      // are not allowed: one below U+0800 is overlong (E0 before 80..9F), one in U+D800..U+DFFF a
      // surrogate (ED before A0..BF).
      const unsigned char* const stop = s + bytesWhole3(end - s);
      const unsigned char* const from = s;
      while (s != stop && (s[0] & 0xF0) == 0xE0) {
        const unsigned c1 = s[1], c2 = s[2];
        if (((c1 ^ 0x80) | (c2 ^ 0x80)) >= 0x40) break;  // not both continuation bytes
        const unsigned u = ((s[0] & 0x0Fu) << 12) | ((c1 & 0x3Fu) << 6) | (c2 & 0x3Fu);
        if (u < 0x800 || (u & 0xF800) == 0xD800) break;
        note(1);
        *d++ = put(static_cast<char16_t>(u));
        s += 3;
      }
      if (s == from) break;
    } else if (c >= 0xC2 && c < 0xE0) {
      if (end - s < 2 || !continuation(s[1])) break;
      note(1);
      *d++ = put(static_cast<char16_t>(((c & 0x1F) << 6) | (s[1] & 0x3F)));
      s += 2;
    } else if (c >= 0xF0 && c < 0xF5) {
      // Four bytes, two code units. F0 needs 90.. (no overlong form), F4 needs ..8F (at most
      // U+10FFFF).
      if (end - s < 4) break;
      const unsigned char c1 = s[1], c2 = s[2], c3 = s[3];
      const unsigned char low = c == 0xF0 ? 0x90 : 0x80, high = c == 0xF4 ? 0x8F : 0xBF;
      if (c1 < low || c1 > high || !continuation(c2) || !continuation(c3)) break;
      const uint32_t point =
          ((c & 0x07u) << 18) | ((c1 & 0x3Fu) << 12) | ((c2 & 0x3Fu) << 6) | (c3 & 0x3Fu);
      note(2);
      d[0] = put(static_cast<char16_t>(0xD7C0 + (point >> 10)));
      d[1] = put(static_cast<char16_t>(0xDC00 | (point & 0x3FF)));
      d += 2;
      s += 4;
    } else {
      break;  // a continuation byte, C0, C1 or F5..FF: not the start of a character
    }
  }
  *units = static_cast<std::size_t>(d - out);
  if (mapChanged) *mapChanged = changed != 0;
  return static_cast<std::size_t>(s - begin);
}

}  // namespace

std::size_t decodeWellFormedUtf8(std::string_view bytes, char16_t* out, std::size_t* units,
                                 uint32_t* offsets, uint32_t offsetBase, const char16_t* unitMap,
                                 bool* mapChanged) {
  if (offsets) {
    return unitMap
               ? decode<true, true>(bytes, out, units, offsets, offsetBase, unitMap, mapChanged)
               : decode<true, false>(bytes, out, units, offsets, offsetBase, nullptr, mapChanged);
  }
  return unitMap ? decode<false, true>(bytes, out, units, nullptr, 0, unitMap, mapChanged)
                 : decode<false, false>(bytes, out, units, nullptr, 0, nullptr, mapChanged);
}

}  // namespace tavrin
