#include "dictionary/word_list.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "dictionary/files.h"
#include "dictionary/regular_file.h"
#include "text/codec.h"
#include "text/utf8_prefix.h"

namespace tavrin {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Whether the bytes are valid UTF-8 throughout, checked a slice at a time into `scratch` rather
// than decoded whole.
bool validUtf8(std::string_view bytes, std::u16string& scratch) {
  constexpr std::size_t kSlice = std::size_t{1} << 16;
  scratch.resize(kSlice);
  while (!bytes.empty()) {
    std::size_t units = 0;
    // A slice that ends inside a character stops before it; the next slice starts there.
    const std::size_t n = decodeWellFormedUtf8(bytes.substr(0, std::min(kSlice, bytes.size())),
                                               scratch.data(), &units);
    if (n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

// The line decoded into `out` (whose memory is reused from line to line); false when it is not
// valid in the encoding.
bool decodeLine(std::string_view bytes, Encoding encoding, std::u16string& out) {
  if (encoding == Encoding::Utf8) {
    out.resize(bytes.size());
    std::size_t units = 0;
    const std::size_t n = decodeWellFormedUtf8(bytes, out.data(), &units);
    out.resize(units);
    return n == bytes.size();
  }
  std::optional<std::u16string> line = gbkToUtf16Strict(bytes);
  if (!line) return false;
  out = std::move(*line);
  return true;
}

bool isFieldSeparator(char16_t c) {
  return c == u' ' || c == u'\t';
}

std::u16string_view trimFieldSeparators(std::u16string_view text) {
  while (!text.empty() && isFieldSeparator(text.front())) text.remove_prefix(1);
  while (!text.empty() && isFieldSeparator(text.back())) text.remove_suffix(1);
  return text;
}

// The value of a field of ASCII digits alone; nothing for any other field or one beyond 64 bits.
std::optional<uint64_t> frequencyOf(std::u16string_view field) {
  if (field.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char16_t c : field) {
    if (c < u'0' || c > u'9') return std::nullopt;
    const auto digit = static_cast<uint64_t>(c - u'0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

Encoding detectWordListEncoding(std::string_view bytes, Encoding withoutMark) {
  if (bytes.starts_with(kUtf8Mark)) return Encoding::Utf8;
  std::u16string scratch;
  if (withoutMark == Encoding::Gbk && validUtf8(bytes, scratch)) return Encoding::Utf8;
  return withoutMark;
}

WordListEntry parseWordListLine(std::u16string_view line) {
  const std::u16string_view trimmed = trimFieldSeparators(line);
  std::u16string_view fields[4];
  std::size_t count = 0;
  std::u16string_view rest = trimmed;
  while (!rest.empty() && count < 4) {
    std::size_t end = 0;
    while (end < rest.size() && !isFieldSeparator(rest[end])) ++end;
    fields[count++] = rest.substr(0, end);
    rest = trimFieldSeparators(rest.substr(end));
  }
  WordListEntry entry;
  entry.word = trimmed;
  if (count <= 1) return entry;
  const std::optional<uint64_t> frequency = frequencyOf(fields[1]);
  if (frequency && count <= 3) {
    entry.word = fields[0];
    entry.frequency = frequency;
    if (count == 3) entry.tag = fields[2];
    return entry;
  }
  entry.wellFormed = false;
  return entry;
}

Encoding readWordList(std::string_view bytes, Encoding withoutMark,
                      const WordListCallbacks& callbacks) {
  const bool marked = bytes.starts_with(kUtf8Mark);
  if (marked) bytes.remove_prefix(kUtf8Mark.size());
  // A list that is valid UTF-8 throughout is UTF-8 whatever `withoutMark` says (see
  // detectWordListEncoding). Decoding it whole tells that and decodes it in the same pass; its
  // lines are then cut from the decoded text (CR and LF are the same units there), where checking
  // first and then decoding each line read every byte twice. A line break never lies inside a
  // well-formed UTF-8 character, so the lines are those the bytes give.
  {
    const std::unique_ptr<char16_t[]> text(new char16_t[bytes.size()]);
    std::size_t units = 0;
    if (decodeWellFormedUtf8(bytes, text.get(), &units) == bytes.size()) {
      const std::u16string_view all(text.get(), units);
      uint32_t lineNumber = 0;
      std::size_t pos = 0;
      while (pos < all.size()) {
        std::size_t end = pos;
        while (end < all.size() && all[end] != u'\n' && all[end] != u'\r') ++end;
        ++lineNumber;
        if (callbacks.onLine) callbacks.onLine(lineNumber, all.substr(pos, end - pos));
        pos = end;
        if (pos < all.size()) {
          if (all[pos] == u'\r' && pos + 1 < all.size() && all[pos + 1] == u'\n') ++pos;
          ++pos;
        }
      }
      return Encoding::Utf8;
    }
  }
  const Encoding encoding = marked ? Encoding::Utf8 : withoutMark;

  // CR and LF never occur inside a GBK or UTF-8 multi-byte sequence, so cutting the bytes before
  // decoding is safe, and an invalid line stays confined to itself.
  uint32_t lineNumber = 0;
  std::size_t pos = 0;
  std::u16string line;
  while (pos < bytes.size()) {
    std::size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const std::string_view raw = bytes.substr(pos, end - pos);
    ++lineNumber;
    if (encoding == Encoding::Gbk && callbacks.onUtf8LineInGbk &&
        std::any_of(raw.begin(), raw.end(), [](char c) { return (c & 0x80) != 0; }) &&
        utf8ToUtf16Strict(raw).has_value()) {
      callbacks.onUtf8LineInGbk(lineNumber);
    }
    if (decodeLine(raw, encoding, line)) {
      if (callbacks.onLine) callbacks.onLine(lineNumber, line);
    } else if (callbacks.onInvalidLine) {
      callbacks.onInvalidLine(lineNumber);
    }
    pos = end;
    if (pos < bytes.size()) {
      // CR LF is one line end; a lone CR or a lone LF is one too.
      if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ++pos;
      ++pos;
    }
  }
  return encoding;
}

void warnAboutLines(const std::filesystem::path& file, const std::vector<uint32_t>& lines,
                    const std::string& what, std::vector<std::string>& warnings) {
  constexpr std::size_t kListed = 20;  // beyond this many, the rest are summed up in one warning
  for (std::size_t k = 0; k < lines.size() && k < kListed; ++k) {
    warnings.push_back(file.string() + ": line " + std::to_string(lines[k]) + " is" + what);
  }
  if (lines.size() > kListed) {
    warnings.push_back(file.string() + ": " + std::to_string(lines.size() - kListed) +
                       " more lines are" + what);
  }
}

std::string readFileBytes(const std::filesystem::path& path, const char* what,
                          const char* openFailure) {
  OpenedFile file = openRegularFile(path, what, openFailure);
  const auto tooLong = [&path, what] {
    return DictionaryError(path.string() + ": longer than the 1 GiB (" +
                           std::to_string(kMaxWordListBytes) + " bytes) " + what + " may hold");
  };
  if (file.size > kMaxWordListBytes) throw tooLong();
  std::string bytes;
  bytes.reserve(file.size);
  // To the end, which a file that grows while it is read pushes further: the bound still holds.
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw DictionaryError(path.string() + ": cannot read: " + std::strerror(errno));
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxWordListBytes) throw tooLong();
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace tavrin
