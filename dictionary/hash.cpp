#include "dictionary/hash.h"

namespace tavrin {

namespace {

// Byte k of the UTF-16LE image, read straight from the code units.
inline uint32_t byteAt(std::u16string_view ss, uint32_t k) {
  const uint32_t unit = ss[k >> 1];
  return (k & 1) ? (unit >> 8) : (unit & 0xFF);
}

}  // namespace

int32_t m2c(std::u16string_view ss) {
  const uint32_t n = static_cast<uint32_t>(ss.size()) * 2;
  const uint32_t r = n % 3;
  uint32_t h = 0;
  for (uint32_t i = 0; i + 3 <= n - r; i += 3) {
    h ^= byteAt(ss, i) * 65536 + byteAt(ss, i + 1) * 127 + byteAt(ss, i + 2) + i;
  }
  if (r == 1) {
    h ^= byteAt(ss, n - 1);
  } else if (r == 2) {
    h ^= byteAt(ss, n - 2) * 127 + byteAt(ss, n - 1);
  }
  // Inside the domain h < 2^24; the mask only keeps texts beyond it from turning negative.
  return static_cast<int32_t>(h & 0x7FFFFFFF);
}

int32_t m2d(std::u16string_view ss) {
  uint8_t a = 255, b = 127, c = 63;
  const int64_t n = static_cast<int64_t>(ss.size()) * 2;
  for (int64_t i = 0; i < n; i += 3) {
    a ^= byteAt(ss, static_cast<uint32_t>(i));
    if (i + 1 < n) b ^= byteAt(ss, static_cast<uint32_t>(i + 1));
    if (i + 2 < n) c ^= byteAt(ss, static_cast<uint32_t>(i + 2));
  }
  const int64_t u = n - 1;
  return static_cast<int32_t>(int64_t{a} * 65536 + int64_t{b} * 127 + c + u);
}

}  // namespace tavrin
