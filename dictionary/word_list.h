// Reading a word list (dic.txt, or the list a dictionary is built from): the file's bytes cut into
// lines, each line decoded to UTF-16, and a line cut into its fields `word [frequency] [tag]`.
//
// Lines: a line ends at CR LF, at a lone CR or at a lone LF; the last line needs no line end.
//
// Encoding: a list that opens with the UTF-8 byte order mark is UTF-8 (the mark is not part of the
// first line). A list the caller reads as GBK (dic.txt) is UTF-8 too when the whole file is valid
// UTF-8, and GBK otherwise: GBK text that holds Han characters is practically never valid UTF-8
// (its lead bytes 0x81-0xFE are followed by trail bytes that rarely make up UTF-8 sequences, and
// every line of the file would have to), so the validity of the whole file tells the two apart. A
// list of ASCII alone reads the same either way. A line that is not valid in its encoding is handed
// to the caller as invalid, never decoded with replacement characters, so nothing garbled reaches
// the dictionary.
//
// Fields: the format of jieba's dictionaries, `中国 1234 ns`: the word, then optionally its
// frequency (ASCII digits) and a tag, separated by spaces or tabs. A line whose second field is a
// frequency and that has at most three fields is read that way. Any other line of several fields
// (a second field that is no number, such as `hello world` or `雪王奶茶 nz`, or more than three
// fields) is kept whole, trimmed, as one word, as lists of one word a line always were, and marked
// as not well formed, so that the reader can warn about it: cutting it down to its first field
// would add a word its writer never wrote alone.
//
// Ownership: none; the functions work on the caller's bytes.
// Thread safety: may be called from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/encoding.h"

namespace tavrin {

// Encoding::Utf8 when the bytes open with the UTF-8 byte order mark, or when `withoutMark` is GBK
// and the bytes are valid UTF-8 throughout; else `withoutMark`.
Encoding detectWordListEncoding(std::string_view bytes, Encoding withoutMark);

// One line of a word list cut into its fields (views into the line).
struct WordListEntry {
  std::u16string_view word;           // empty for a blank line
  std::optional<uint64_t> frequency;  // the second field, when it is a frequency
  std::u16string_view tag;            // the third field after a frequency; empty when none
  bool wellFormed = true;             // false: several fields, but not `word frequency [tag]`
};

// Cuts a decoded line (spaces and tabs at both ends ignored) as described above.
WordListEntry parseWordListLine(std::u16string_view line);

struct WordListCallbacks {
  // A decoded line (line end removed, nothing else changed); lines are numbered from 1.
  std::function<void(uint32_t lineNumber, std::u16string_view line)> onLine;
  // A line whose bytes are not valid in the list's encoding.
  std::function<void(uint32_t lineNumber)> onInvalidLine;
  // A line read as GBK (the file as a whole is not UTF-8) whose bytes are valid UTF-8 and not
  // plain ASCII: most likely UTF-8 added to a GBK list, which GBK reads as other characters.
  std::function<void(uint32_t lineNumber)> onUtf8LineInGbk = nullptr;
};

// Cuts the bytes into lines, decodes them and calls back once per line in file order. Returns the
// encoding used.
Encoding readWordList(std::string_view bytes, Encoding withoutMark,
                      const WordListCallbacks& callbacks);

// Warnings naming the first 20 lines of `lines` (then how many more), each "<file>: line N
// is<what>", added to `warnings`.
void warnAboutLines(const std::filesystem::path& file, const std::vector<uint32_t>& lines,
                    const std::string& what, std::vector<std::string>& warnings);

// What warnAboutLines says of a UTF-8 line in a list read as GBK (onUtf8LineInGbk).
inline constexpr const char* kUtf8LineInGbk =
    " UTF-8, but other lines are not, so the file was read as GBK and this line as other "
    "characters; save the whole file in one encoding (UTF-8)";

// The most bytes a word list may hold: far more than any list of words (the base dictionary's is
// 5 MB), and a bound on what a load reads whatever the file.
inline constexpr std::size_t kMaxWordListBytes = std::size_t{1} << 30;

// The whole content of a regular file of at most kMaxWordListBytes: a dictionary's or a user's word
// list, a stop-word list. Throws DictionaryError, starting with the path, when it cannot be opened
// ("<path>: <openFailure>: <reason>") or read, is not a regular file (a FIFO or a device such as
// /dev/zero; see dictionary/regular_file.h) or is longer. `what` names the kind of list in the
// messages.
std::string readFileBytes(const std::filesystem::path& path, const char* what = "a word list",
                          const char* openFailure = "cannot read");

}  // namespace tavrin
