// Reading a word list (dic.txt, or the list a dictionary is built from): the file's bytes cut into
// lines and each line decoded to UTF-16. A line ends at CR LF, at a lone CR or at a lone LF; the
// last line needs no line end. A list that opens with the UTF-8 byte order mark is UTF-8 (the mark
// is not part of the first line); any other list is in the encoding the caller names (GBK for
// dic.txt). A line that is not valid in its encoding is handed to the caller as invalid, never
// decoded with replacement characters, so nothing garbled reaches the dictionary.
//
// Ownership: none; the functions work on the caller's bytes.
// Thread safety: may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "tavrin/encoding.h"

namespace tavrin {

// Encoding::Utf8 when the bytes open with the UTF-8 byte order mark, else `withoutMark`.
Encoding detectWordListEncoding(std::string_view bytes, Encoding withoutMark);

struct WordListCallbacks {
  // A decoded line (line end removed, nothing else changed); lines are numbered from 1.
  std::function<void(uint32_t lineNumber, std::u16string_view line)> onLine;
  // A line whose bytes are not valid in the list's encoding.
  std::function<void(uint32_t lineNumber)> onInvalidLine;
};

// Cuts the bytes into lines, decodes them and calls back once per line in file order. Returns the
// encoding used.
Encoding readWordList(std::string_view bytes, Encoding withoutMark,
                      const WordListCallbacks& callbacks);

// The most bytes a word list may hold: far more than any list of words (the base dictionary's is
// 5 MB), and a bound on what a load reads whatever the file.
inline constexpr std::size_t kMaxWordListBytes = std::size_t{1} << 30;

// The whole content of a regular file of at most kMaxWordListBytes. Throws DictionaryError,
// starting with the path, when it cannot be opened or read, is not a regular file (a FIFO or a
// device such as /dev/zero; see dictionary/regular_file.h) or is longer.
std::string readFileBytes(const std::filesystem::path& path);

}  // namespace tavrin
