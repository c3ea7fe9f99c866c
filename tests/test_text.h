// Helpers shared by the test suites: readable traces and literals for UTF-16 texts.
#pragma once

#include <string>
#include <string_view>

#include "text/codec.h"

namespace tavrin::test {

inline std::string u8(std::u16string_view text) {
  return utf16ToUtf8(text);
}
inline std::u16string u16(std::string_view text) {
  return utf8ToUtf16(text);
}
inline std::u16string repeat(std::u16string_view text, std::size_t times) {
  std::u16string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

}  // namespace tavrin::test
