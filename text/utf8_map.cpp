#include "text/utf8_map.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace tavrin {

// assign() stores a character's bytes as one 32-bit word, the first byte lowest.
static_assert(std::endian::native == std::endian::little);

bool Utf8Map::assign(std::u16string_view text, std::string& bytes) {
  const std::size_t n = text.size();
  if (n >= std::numeric_limits<uint32_t>::max() / 3) return false;
  // Each unit is stored as four bytes, of which the next unit overwrites what is not its own, so
  // the room is 3 bytes a unit and one more. It only grows: the steady state neither allocates nor
  // zero-fills.
  if (bytes.size() < 3 * n + 1) bytes.resize(3 * n + 1);
  if (offsets_.size() < n + 1) offsets_.resize(n + 1);
  char* const out = bytes.data();
  base_ = out;
  uint32_t* const offsets = offsets_.data();
  uint32_t at = 0;
  bool surrogate = false;
  // Without branches on the character's length: Chinese text mixes one- and three-byte
  // characters too irregularly for a predictor.
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t c = text[i];
    offsets[i] = at;
    surrogate |= (c & 0xF800) == 0xD800;
    const uint32_t three =
        (0xE0 | c >> 12) | (0x80 | ((c >> 6) & 0x3F)) << 8 | (0x80 | (c & 0x3F)) << 16;
    const uint32_t two = (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8;
    const uint32_t encoded = c < 0x80 ? c : c < 0x800 ? two : three;
    const uint32_t length = 1 + (c >= 0x80) + (c >= 0x800);
    std::memcpy(out + at, &encoded, 4);
    at += length;
  }
  offsets[n] = at;
  return !surrogate;
}

bool Utf8Map::assignUtf8(std::u16string_view text, std::string_view utf8, std::string& bytes) {
  const std::size_t n = text.size();
  if (utf8.size() >= std::numeric_limits<uint32_t>::max()) return false;
  if (bytes.size() < utf8.size() + 1) bytes.resize(std::max(utf8.size() + 1, 3 * n + 1));
  if (offsets_.size() < n + 1) offsets_.resize(n + 1);
  std::memcpy(bytes.data(), utf8.data(), utf8.size());
  base_ = bytes.data();
  uint32_t* const offsets = offsets_.data();
  uint32_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t c = text[i];
    offsets[i] = at;
    at += 1 + (c >= 0x80) + (c >= 0x800);
  }
  offsets[n] = at;
  return true;
}

void Utf8Map::shrink(std::size_t keepUnits) {
  if (offsets_.capacity() > keepUnits + 1) std::vector<uint32_t>().swap(offsets_);
  base_ = nullptr;
}

}  // namespace tavrin
