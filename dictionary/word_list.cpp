#include "dictionary/word_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "dictionary/files.h"
#include "text/codec.h"

namespace tavrin {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

std::optional<std::u16string> decodeLine(std::string_view bytes, Encoding encoding) {
  return encoding == Encoding::Utf8 ? utf8ToUtf16Strict(bytes) : gbkToUtf16Strict(bytes);
}

}  // namespace

Encoding detectWordListEncoding(std::string_view bytes, Encoding withoutMark) {
  return bytes.starts_with(kUtf8Mark) ? Encoding::Utf8 : withoutMark;
}

Encoding readWordList(std::string_view bytes, Encoding withoutMark,
                      const WordListCallbacks& callbacks) {
  const Encoding encoding = detectWordListEncoding(bytes, withoutMark);
  if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());

  // CR and LF never occur inside a GBK or UTF-8 multi-byte sequence, so cutting the bytes before
  // decoding is safe, and an invalid line stays confined to itself.
  uint32_t lineNumber = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view raw = bytes.substr(pos, end - pos);
    ++lineNumber;
    if (const auto line = decodeLine(raw, encoding)) {
      if (callbacks.onLine) callbacks.onLine(lineNumber, *line);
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

std::string readFileBytes(const std::filesystem::path& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    throw DictionaryError(path.string() + ": cannot read: " + std::strerror(errno));
  }
  std::string bytes;
  char buffer[1 << 16];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, n);
  if (std::ferror(file.get())) {
    throw DictionaryError(path.string() + ": cannot read: " + std::strerror(errno));
  }
  return bytes;
}

}  // namespace tavrin
