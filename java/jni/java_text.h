// Text between Java and the C API: Java's UTF-16 (which may hold unpaired surrogates) into the
// UTF-8 that tavrin_tokenize() reads, the library's UTF-8 back into UTF-16, and the map from the
// code-point offsets of tokens to offsets in Java chars.
//
// Ownership: a JavaText owns its buffers and reuses them from call to call, so a warmed-up one
// converts without allocating. Thread safety: one thread at a time (each native segmenter of the
// Java binding owns one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin_java {

class JavaText {
 public:
  // Converts `length` UTF-16 code units to UTF-8; an unpaired surrogate becomes U+FFFD (one code
  // point for its one char, so offsets stay right). Keeps what charOffset() needs.
  void assign(const uint16_t* text, std::size_t length);

  std::string_view utf8() const { return {bytes_.data(), size_}; }

  // The offset in chars of the input of code point `codePoint` (0 .. the code-point count).
  std::size_t charOffset(std::size_t codePoint) const {
    return charOfCodePoint_.empty() ? codePoint : charOfCodePoint_[codePoint];
  }

 private:
  std::vector<char> bytes_;
  std::size_t size_ = 0;
  // Empty when every code point is one char (no surrogate pair): the offsets are then the same.
  std::vector<uint32_t> charOfCodePoint_;
};

// Writes the UTF-16 of valid UTF-8 (as the library gives) at `out`, which has room for `length`
// chars (never fewer bytes than chars); returns the chars written.
std::size_t writeUtf16(const char* utf8, std::size_t length, char16_t* out);

// Appends the UTF-16 of valid UTF-8 to `out`.
void appendUtf16(const char* utf8, std::size_t length, std::u16string& out);

}  // namespace tavrin_java
