// A strict JSON syntax check for the fuzz targets: whether a text is exactly one JSON value (RFC
// 8259), with strings of valid UTF-8 and no raw control characters.
//
// Ownership: none. Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrin::fuzz {

// Walks the text once by recursive descent, building no values: isOneValue() lets value() choose a
// parser from the next byte, then requires the cursor at_ to stand at the end. The parsers share
// at_ and move it past whatever they match. When a value fails, at_ is not put back, since that
// false passes straight up and ends the check. Nesting is bounded, so very deep but well-formed
// JSON is refused too.
class JsonCheck {
 public:
  static bool isOneValue(std::string_view text) {
    JsonCheck c(text);
    c.space();
    if (!c.value(0)) return false;
    c.space();
    // Leftover bytes fail here: for "01", number() stops after the 0, leaving at_ at 1 of 2.
    return c.at_ == text.size();
  }

 private:
  explicit JsonCheck(std::string_view text) : s_(text) {}

  bool more() const { return at_ < s_.size(); }
  // At the end this gives NUL, which no JSON token starts with, so callers can compare without a
  // bounds check.
  char peek() const { return more() ? s_[at_] : '\0'; }
  void space() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
  }
  bool eat(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  bool literal(std::string_view word) {
    if (s_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool value(int depth) {
    // Bounds the recursion, and so the stack: the outermost value has depth 0, and an array at
    // depth 64 may only be empty.
    if (depth > 64) return false;
    switch (peek()) {
      case '{':
        return object(depth);
      case '[':
        return array(depth);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  bool object(int depth) {
    ++at_;
    space();
    // An empty object is accepted only here; after a comma the loop demands another key, so
    // {"a":1,} fails.
    if (eat('}')) return true;
    for (;;) {
      space();
      if (!string()) return false;
      space();
      if (!eat(':')) return false;
      space();
      if (!value(depth + 1)) return false;
      space();
      if (eat('}')) return true;
      if (!eat(',')) return false;
    }
  }

  bool array(int depth) {
    ++at_;
    space();
    if (eat(']')) return true;
    for (;;) {
      space();
      if (!value(depth + 1)) return false;
      space();
      if (eat(']')) return true;
      if (!eat(',')) return false;
    }
  }

  bool number() {
    const std::size_t from = at_;
    eat('-');
    // A leading zero stands alone, so no further integer digits are consumed after it.
    if (eat('0')) {
    } else if (!digits()) {
      return false;
    }
    if (eat('.') && !digits()) return false;
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (!eat('+')) eat('-');
      if (!digits()) return false;
    }
    return at_ > from;
  }
  bool digits() {
    const std::size_t from = at_;
    while (more() && peek() >= '0' && peek() <= '9') ++at_;
    return at_ > from;
  }

  bool string() {
    if (!eat('"')) return false;
    while (more()) {
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++at_;
        const char e = peek();
        ++at_;
        if (e == 'u') {
          for (int k = 0; k < 4; ++k, ++at_) {
            const char h = peek();
            if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'))) {
              return false;
            }
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos || e == '\0') {
          return false;
        }
        continue;
      }
      if (!utf8Character()) return false;
    }
    return false;
  }

  // One UTF-8 character (shortest form, no surrogates, at most U+10FFFF).
  bool utf8Character() {
    const auto c = static_cast<unsigned char>(s_[at_]);
    if (c < 0x80) {
      ++at_;
      return true;
    }
    int n;
    unsigned min;
    unsigned cp;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 1, min = 0x80, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, min = 0x800, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, min = 0x10000, cp = c & 0x07;
    } else {
      return false;
    }
    for (int k = 1; k <= n; ++k) {
      if (at_ + k >= s_.size()) return false;
      const auto t = static_cast<unsigned char>(s_[at_ + k]);
      if ((t & 0xC0) != 0x80) return false;
      cp = cp << 6 | (t & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 decodes to 0, below the three-byte minimum
    // 0x800; ED A0 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    at_ += static_cast<std::size_t>(n) + 1;
    return true;
  }

  std::string_view s_;
  std::size_t at_ = 0;
};

}  // namespace tavrin::fuzz
