#include "java_text.h"

namespace tavrin_java {

namespace {

// Writes the UTF-8 of code point c at out; returns the byte after it.
char* putUtf8(char* out, uint32_t c) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

constexpr std::size_t kKeptBytes = std::size_t{16} << 20;

bool isHigh(uint16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(uint16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

void JavaText::assign(const uint16_t* text, std::size_t length) {
  charOfCodePoint_.clear();
  // At most three bytes a char (a pair's four bytes are two chars). The buffer grows as needed
  // and is given back when a text needs under a quarter of a buffer grown past 16 MB.
  if (bytes_.size() > kKeptBytes && length * 3 < bytes_.size() / 4)
    std::vector<char>().swap(bytes_);
  if (bytes_.size() < length * 3) bytes_.resize(length * 3);
  char* const begin = bytes_.data();
  char* out = begin;
  bool pairs = false;
  for (std::size_t i = 0; i < length; ++i) {
    const uint16_t c = text[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (isHigh(c) && i + 1 < length && isLow(text[i + 1])) {
      if (!pairs) {
        // The first pair: every code point so far was one char.
        pairs = true;
        charOfCodePoint_.reserve(length + 1);
        for (std::size_t k = 0; k < i; ++k) charOfCodePoint_.push_back(static_cast<uint32_t>(k));
      }
      charOfCodePoint_.push_back(static_cast<uint32_t>(i));
      out = putUtf8(out,
                    0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
      continue;
    } else if (isHigh(c) || isLow(c)) {
      out = putUtf8(out, 0xFFFD);
    } else {
      out = putUtf8(out, c);
    }
    if (pairs) charOfCodePoint_.push_back(static_cast<uint32_t>(i));
  }
  if (pairs) charOfCodePoint_.push_back(static_cast<uint32_t>(length));
  size_ = static_cast<std::size_t>(out - begin);
}

std::size_t writeUtf16(const char* utf8, std::size_t length, char16_t* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8);
  char16_t* const begin = out;
  std::size_t i = 0;
  while (i < length) {
    uint32_t c = s[i];
    std::size_t n = 1;
    if (c < 0x80) {
      *out++ = static_cast<char16_t>(c);
      ++i;
      continue;
    }
    if (c >= 0xF0 && i + 3 < length) {
      c = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
          (s[i + 3] & 0x3F);
      n = 4;
    } else if (c >= 0xE0 && i + 2 < length) {
      c = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      n = 3;
    } else if (c >= 0xC0 && i + 1 < length) {
      c = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
      n = 2;
    } else {
      c = 0xFFFD;  // not expected from the library; kept as one replacement char
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
    i += n;
  }
  return static_cast<std::size_t>(out - begin);
}

void appendUtf16(const char* utf8, std::size_t length, std::u16string& out) {
  const std::size_t at = out.size();
  out.resize(at + length);  // never more chars than bytes
  out.resize(at + writeUtf16(utf8, length, out.data() + at));
}

}  // namespace tavrin_java
