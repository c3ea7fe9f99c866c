#include "tavrin/output.h"

#include <charconv>
#include <cstdint>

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
  bool first = true;
  for (const auto* list : {&items.words, &items.runs}) {
    for (std::string_view item : *list) {
      if (!first) out += ' ';
      first = false;
      out += item;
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
