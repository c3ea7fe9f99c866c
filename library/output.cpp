#include "tavrin/output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "library/token_kind_names.h"

namespace tavrin {

namespace {

// The JSON writers measure a document's output first and write it with a pointer into one piece
// of room: appending each field to the string (a length check and a copy per field, and growing
// the string as it goes) took about a third of `tavrin tokenize --json`.

bool needsEscape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

// The bytes writeJsonString() writes for `utf8`, exactly: measuring is cheaper than zero-filling
// room for the worst case.
std::size_t jsonStringSize(std::string_view utf8) {
  std::size_t size = 2 + utf8.size();
  for (const char ch : utf8) {
    const auto c = static_cast<unsigned char>(ch);
    if (!needsEscape(c)) continue;
    size += (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t') ? 1 : 5;
  }
  return size;
}

// Copies `bytes` to p and returns the end. Most copies here are a few bytes (a word, a field
// name): those are done in two overlapping moves rather than a call to memcpy.
[[gnu::always_inline]] inline char* writeBytes(char* p, std::string_view bytes) {
  const char* s = bytes.data();
  const std::size_t n = bytes.size();
  if (n >= 8 && n <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, s, 8);
    std::memcpy(&tail, s + n - 8, 8);
    std::memcpy(p, &head, 8);
    std::memcpy(p + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    uint32_t head, tail;
    std::memcpy(&head, s, 4);
    std::memcpy(&tail, s + n - 4, 4);
    std::memcpy(p, &head, 4);
    std::memcpy(p + n - 4, &tail, 4);
  } else if (n != 0 && n < 4) {
    // One to three bytes (a Chinese character, a short word of letters) without a loop: the
    // first, middle and last byte cover them all.
    p[0] = s[0];
    p[n / 2] = s[n / 2];
    p[n - 1] = s[n - 1];
  } else if (n != 0) {
    std::memcpy(p, s, n);
  }
  return p + n;
}

// Writes `utf8` as a JSON string literal at p and returns the end.
char* writeJsonString(char* p, std::string_view utf8) {
  static constexpr char kHex[] = "0123456789abcdef";
  *p++ = '"';
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (!needsEscape(c)) continue;
    p = writeBytes(p, utf8.substr(plainFrom, i - plainFrom));
    plainFrom = i + 1;
    *p++ = '\\';
    switch (c) {
      case '"':
      case '\\':
        *p++ = static_cast<char>(c);
        break;
      case '\n':
        *p++ = 'n';
        break;
      case '\r':
        *p++ = 'r';
        break;
      case '\t':
        *p++ = 't';
        break;
      default:
        p = writeBytes(p, "u00");
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 0xF];
    }
  }
  p = writeBytes(p, utf8.substr(plainFrom));
  *p++ = '"';
  return p;
}

// The digits of value, at least one.
std::size_t digitsOf(std::size_t value) {
  std::size_t digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

char* writeNumber(char* p, std::size_t value) {
  return std::to_chars(p, p + 20, value).ptr;  // 2^64 has 20 digits
}

// Makes room for `bound` more bytes at the end of `out`, lets write(p) fill it from p and return
// where it stopped, and cuts `out` there.
template <class Write>
void appendBounded(std::string& out, std::size_t bound, Write write) {
  const std::size_t start = out.size();
  out.resize(start + bound);
  char* const end = write(out.data() + start);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

// The texts that forEach(take) hands to take(text), in order, each after one space from the one
// before: measured first and written with a pointer, as the JSON writers are, since the texts are
// a few bytes each and append's checks and a call to memcpy per text cost more than the copy.
template <class ForEach>
void appendSpaced(std::string& out, ForEach forEach) {
  std::size_t size = 0, count = 0;
  forEach([&](std::string_view text) {
    size += text.size();
    ++count;
  });
  appendBounded(out, size + (count == 0 ? 0 : count - 1), [&forEach](char* p) {
    bool first = true;
    forEach([&](std::string_view text) {
      if (!first) *p++ = ' ';
      first = false;
      p = writeBytes(p, text);
    });
    return p;
  });
}

std::size_t jsonListSize(const std::vector<std::string_view>& list) {
  std::size_t size = 2 + (list.empty() ? 0 : list.size() - 1);  // the brackets and commas
  for (std::string_view item : list) size += jsonStringSize(item);
  return size;
}

char* writeJsonList(char* p, const std::vector<std::string_view>& list) {
  *p++ = '[';
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) *p++ = ',';
    p = writeJsonString(p, list[i]);
  }
  *p++ = ']';
  return p;
}

}  // namespace

void appendJsonString(std::string& out, std::string_view utf8) {
  appendBounded(out, jsonStringSize(utf8), [utf8](char* p) { return writeJsonString(p, utf8); });
}

void appendPlainItems(std::string& out, const Items& items) {
  appendSpaced(out, [&items](auto take) {
    for (const auto* list : {&items.words, &items.runs}) {
      for (std::string_view item : *list) take(item);
    }
  });
}

void appendJsonItems(std::string& out, const Items& items) {
  constexpr std::string_view kWords = "{\"words\":", kRuns = ",\"runs\":";
  const std::size_t bound =
      kWords.size() + jsonListSize(items.words) + kRuns.size() + jsonListSize(items.runs) + 1;
  appendBounded(out, bound, [&items, kWords, kRuns](char* p) {
    p = writeBytes(p, kWords);
    p = writeJsonList(p, items.words);
    p = writeBytes(p, kRuns);
    p = writeJsonList(p, items.runs);
    *p++ = '}';
    return p;
  });
}

void appendPlainTokens(std::string& out, std::span<const Token> tokens) {
  appendSpaced(out, [&tokens](auto take) {
    for (const Token& t : tokens) take(t.text);
  });
}

namespace {

// The parts of a document's tokens in JSON.
constexpr std::string_view kTokensOpen = "{\"tokens\":[", kTokensClose = "]}",
                           kText = "{\"text\":", kKind = ",\"kind\":\"",
                           kPos = "\",\"pos\":", kStart = ",\"start\":", kEnd = ",\"end\":";
// What one token's object takes besides its text, its kind's name and its three numbers.
constexpr std::size_t kTokenFixed =
    kText.size() + kKind.size() + kPos.size() + kStart.size() + kEnd.size() + 1;

// Writes one token's JSON object at p and returns the end.
char* writeJsonToken(char* p, const Token& t) {
  p = writeBytes(p, kText);
  p = writeJsonString(p, t.text);
  p = writeBytes(p, kKind);
  p = writeBytes(p, tokenKindView(t.kind));
  p = writeBytes(p, kPos);
  p = writeNumber(p, t.position);
  p = writeBytes(p, kStart);
  p = writeNumber(p, t.start);
  p = writeBytes(p, kEnd);
  p = writeNumber(p, t.end);
  *p++ = '}';
  return p;
}

}  // namespace

void appendJsonTokens(std::string& out, std::span<const Token> tokens) {
  // Per token: its text, its kind's name, three numbers (each as long as the largest of its
  // field), the field names, the braces and the comma.
  std::size_t bound = kTokensOpen.size() + kTokensClose.size();
  std::size_t mostPosition = 0, mostOffset = 0;
  for (const Token& t : tokens) {
    bound += kTokenFixed + 1 + tokenKindView(t.kind).size() + jsonStringSize(t.text);
    mostPosition = std::max<std::size_t>(mostPosition, t.position);
    mostOffset = std::max<std::size_t>({mostOffset, t.start, t.end});
  }
  bound += tokens.size() * (digitsOf(mostPosition) + 2 * digitsOf(mostOffset));
  appendBounded(out, bound, [&](char* p) {
    p = writeBytes(p, kTokensOpen);
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (i > 0) *p++ = ',';
      p = writeJsonToken(p, tokens[i]);
    }
    return writeBytes(p, kTokensClose);
  });
}

void StreamedTokenOutput::add(std::string& out, const Token& t) {
  const bool first = count_++ == 0;
  if (!json_) {
    if (!first) out += ' ';
    out += t.text;
    return;
  }
  const std::size_t bound = kTokensOpen.size() + kTokenFixed + tokenKindView(t.kind).size() +
                            jsonStringSize(t.text) + 3 * 20;  // 2^64 has 20 digits
  appendBounded(out, bound, [&](char* p) {
    p = writeBytes(p, first ? kTokensOpen : ",");
    return writeJsonToken(p, t);
  });
}

void StreamedTokenOutput::finish(std::string& out) {
  if (!json_) return;
  if (count_ == 0) out += kTokensOpen;
  out += kTokensClose;
}

}  // namespace tavrin
