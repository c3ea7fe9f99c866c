#include "json_lines.h"

#include <charconv>

namespace tavrin::python {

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

// Calls `each(line)` for every line of the chunk, counting lines and those with bad bytes.
template <class Each>
ChunkResult forEachLine(Segmenter& segmenter, std::string_view chunk, Each each) {
  ChunkResult result;
  std::size_t from = 0;
  while (from < chunk.size()) {
    std::size_t lf = chunk.find('\n', from);
    std::size_t next = lf + 1;
    if (lf == std::string_view::npos) {
      lf = next = chunk.size();
    } else if (lf > from && chunk[lf - 1] == '\r') {
      --lf;
    }
    each(result, chunk.substr(from, lf - from));
    ++result.lines;
    if (segmenter.invalidSequences() != 0) ++result.linesWithBadBytes;
    from = next;
  }
  return result;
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

ChunkResult segmentJsonLines(Segmenter& segmenter, std::string_view chunk, Encoding encoding) {
  return forEachLine(segmenter, chunk, [&](ChunkResult& r, std::string_view line) {
    const Items& items = segmenter.segment(line, encoding);
    r.output += "{\"words\":";
    appendJsonList(r.output, items.words);
    r.output += ",\"runs\":";
    appendJsonList(r.output, items.runs);
    r.output += "}\n";
  });
}

ChunkResult tokenizeJsonLines(Segmenter& segmenter, std::string_view chunk,
                              const TokenOptions& options, Encoding encoding) {
  return forEachLine(segmenter, chunk, [&](ChunkResult& r, std::string_view line) {
    const std::vector<Token>& tokens = segmenter.tokenize(line, options, encoding);
    std::string& out = r.output;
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
    out += "]}\n";
  });
}

ChunkResult packedItems(Segmenter& segmenter, std::string_view chunk, Encoding encoding) {
  return forEachLine(segmenter, chunk, [&](ChunkResult& r, std::string_view line) {
    const Items& items = segmenter.segment(line, encoding);
    r.itemCounts.push_back(static_cast<uint32_t>(items.size()));
    for (const auto* list : {&items.words, &items.runs}) {
      for (std::string_view item : *list) {
        r.output += item;
        r.output += '\n';
      }
    }
  });
}

}  // namespace tavrin::python
