#include "tavrin/output.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace tavrin {

namespace {

void appendNumber(std::string& out, std::size_t value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void appendJsonList(std::string& out, const std::vector<std::string_view>& list) {
  out += '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, list[i]);
  }
  out += ']';
}

// Copies a short string with at most two loads and stores of a fixed width (which overlap when it
// is shorter than twice the width); longer ones through memcpy.
inline void copyBytes(char* to, std::string_view s) {
  const char* from = s.data();
  const std::size_t n = s.size();
  if (n >= 8 && n <= 16) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(utf8.substr(plainFrom, i - plainFrom));
    plainFrom = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(utf8.substr(plainFrom));
  out += '"';
}

void appendPlainItems(std::string& out, const Items& items) {
  // Sized once and filled by hand: items are a few bytes each, where append's checks and a call
  // to memcpy per item cost more than the copy.
  std::size_t size = items.size() == 0 ? 0 : items.size() - 1;
  for (const auto* list : {&items.words, &items.runs}) {
    for (std::string_view item : *list) size += item.size();
  }
  const std::size_t from = out.size();
  out.resize(from + size);
  char* at = out.data() + from;
  bool first = true;
  for (const auto* list : {&items.words, &items.runs}) {
    for (std::string_view item : *list) {
      if (!first) *at++ = ' ';
      first = false;
      copyBytes(at, item);
      at += item.size();
    }
  }
}

void appendJsonItems(std::string& out, const Items& items) {
  out += "{\"words\":";
  appendJsonList(out, items.words);
  out += ",\"runs\":";
  appendJsonList(out, items.runs);
  out += '}';
}

void appendPlainTokens(std::string& out, const std::vector<Token>& tokens) {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i > 0) out += ' ';
    out += tokens[i].text;
  }
}

void appendJsonTokens(std::string& out, const std::vector<Token>& tokens) {
  out += "{\"tokens\":[";
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (i > 0) out += ',';
    out += "{\"text\":";
    appendJsonString(out, t.text);
    out += ",\"kind\":\"";
    out += tokenKindName(t.kind);
    out += "\",\"pos\":";
    appendNumber(out, t.position);
    out += ",\"start\":";
    appendNumber(out, t.start);
    out += ",\"end\":";
    appendNumber(out, t.end);
    out += '}';
  }
  out += "]}";
}

}  // namespace tavrin
