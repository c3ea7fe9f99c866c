/*
 * Checks how a word list's bytes become entries, one stage at a time. readFileBytes refuses
 * missing or overlong files, readWordList picks the encoding and cuts numbered lines, and
 * parseWordListLine splits a line into word, frequency and tag. The line tests feed bytes from
 * memory through the cut helper, the parsing test feeds ready-made text, and the last two tests go
 * through the file system.
 */
#include "dictionary/word_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/files.h"
#include "temp_dir.h"
#include "test_text.h"

namespace tavrin {
namespace {

// One callback from readWordList, recorded. All three fields are compared, so a wrong number fails
// a test just as wrong text does.
struct Line {
  uint32_t number;
  std::u16string text;  // empty with valid == false for an invalid line
  bool valid;
  bool operator==(const Line&) const = default;
  // GoogleTest calls this when a comparison fails, so a line shows as its number with the quoted
  // text or "invalid", not as raw bytes.
  friend void PrintTo(const Line& l, std::ostream* os) {
    *os << l.number << (l.valid ? " \"" + test::u8(l.text) + "\"" : " invalid");
  }
};

// Both callbacks append to one vector, so the result also shows where invalid lines fall among the
// valid ones. The encoding actually used is stored in used unless that is null.
std::vector<Line> cut(std::string_view bytes, Encoding withoutMark, Encoding* used = nullptr) {
  std::vector<Line> lines;
  const Encoding e = readWordList(bytes, withoutMark,
                                  {.onLine =
                                       [&](uint32_t n, std::u16string_view t) {
                                         lines.push_back({n, std::u16string(t), true});
                                       },
                                   .onInvalidLine =
                                       [&](uint32_t n) {
                                         lines.push_back({n, u"", false});
                                       }});
  if (used) *used = e;
  return lines;
}

TEST(WordList, LinesEndAtCrLfLoneCrOrLoneLf) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"empty", "", {}},
      {"one line without end", "ab", {{1, u"ab", true}}},
      {"CR LF", "ab\r\ncd\r\n", {{1, u"ab", true}, {2, u"cd", true}}},
      {"lone CR", "ab\rcd\r", {{1, u"ab", true}, {2, u"cd", true}}},
      {"lone LF", "ab\ncd", {{1, u"ab", true}, {2, u"cd", true}}},
      {"LF CR is two ends", "ab\n\rcd", {{1, u"ab", true}, {2, u"", true}, {3, u"cd", true}}},
      {"CR CR LF", "ab\r\r\ncd", {{1, u"ab", true}, {2, u"", true}, {3, u"cd", true}}},
      {"only a line end", "\r\n", {{1, u"", true}}},
      {"spaces kept", " a b \r\n", {{1, u" a b ", true}}},
      {"tab kept", "ab\t\n", {{1, u"ab\t", true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Gbk is only the fallback here: plain ASCII is valid UTF-8 too, so it is read as UTF-8.
    EXPECT_EQ(cut(c.bytes, Encoding::Gbk), c.lines);
  }
}

TEST(WordList, EncodingFromTheMarkOrTheWholeFile) {
  const std::string utf8 = test::u8(u"中国");
  struct Case {
    const char* name;
    std::string bytes;
    Encoding withoutMark;
    Encoding used;
    std::vector<Line> lines;
  };
  const Case cases[] = {
      {"GBK without mark",
       "\xD6\xD0\xB9\xFA\r\n",
       Encoding::Gbk,
       Encoding::Gbk,
       {{1, u"中国", true}}},
      {"mark then UTF-8",
       "\xEF\xBB\xBF" + utf8,
       Encoding::Gbk,
       Encoding::Utf8,
       {{1, u"中国", true}}},
      {"mark only", "\xEF\xBB\xBF", Encoding::Gbk, Encoding::Utf8, {}},
      {"mark on an empty first line",
       "\xEF\xBB\xBF\r\n" + utf8,
       Encoding::Gbk,
       Encoding::Utf8,
       {{1, u"", true}, {2, u"中国", true}}},
      {"UTF-8 list without mark", utf8, Encoding::Utf8, Encoding::Utf8, {{1, u"中国", true}}},
      // Valid UTF-8 throughout: read as UTF-8 even where GBK is named for lists without a mark.
      {"UTF-8 without mark where GBK is named",
       utf8 + "\n" + test::u8(u"雪王奶茶 3 nz"),
       Encoding::Gbk,
       Encoding::Utf8,
       {{1, u"中国", true}, {2, u"雪王奶茶 3 nz", true}}},
      {"ASCII alone", "abc\n", Encoding::Gbk, Encoding::Utf8, {{1, u"abc", true}}},
      // GBK with Han characters is not valid UTF-8: it stays GBK.
      {"GBK words where GBK is named",
       "\xD6\xD0\xB9\xFA\n\xC8\xCB\xC3\xF1",
       Encoding::Gbk,
       Encoding::Gbk,
       {{1, u"中国", true}, {2, u"人民", true}}},
      {"invalid GBK line",
       "\xD6\xD0\n\x81\x20\n\x81",
       Encoding::Gbk,
       Encoding::Gbk,
       {{1, u"中", true}, {2, u"", false}, {3, u"", false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Encoding used{};
    EXPECT_EQ(cut(c.bytes, c.withoutMark, &used), c.lines);
    EXPECT_EQ(used, c.used);
  }
}

TEST(WordList, LinesAreWordFrequencyTag) {
  struct Case {
    std::u16string_view line;
    std::u16string_view word;
    std::optional<uint64_t> frequency;
    std::u16string_view tag;
    bool wellFormed;
  };
  // Spaces and tabs separate fields and are dropped at both ends. A frequency must be ASCII digits
  // that fit 64 bits: 18446744073709551615 is the largest accepted, and one more makes the line
  // malformed. A blank line is well formed, with an empty word.
  const Case cases[] = {
      {u"中国", u"中国", {}, u"", true},
      {u"中国 1234 ns", u"中国", 1234, u"ns", true},
      {u"雪王奶茶 3 nz", u"雪王奶茶", 3, u"nz", true},
      {u"中国\t1234", u"中国", 1234, u"", true},
      {u"  中国   12 \t", u"中国", 12, u"", true},
      {u"AT&T 3 nz", u"AT&T", 3, u"nz", true},
      {u"2009 0", u"2009", 0, u"", true},
      {u"", u"", {}, u"", true},
      {u" \t ", u"", {}, u"", true},
      // Several fields, but not a word and its frequency: kept whole, and marked.
      {u"hello world", u"hello world", {}, u"", false},
      {u"雪王奶茶 nz", u"雪王奶茶 nz", {}, u"", false},
      {u"中国 12 ns 多余", u"中国 12 ns 多余", {}, u"", false},
      {u"中国 -5", u"中国 -5", {}, u"", false},
      {u"中国 1.5 n", u"中国 1.5 n", {}, u"", false},
      {u"中国 ３", u"中国 ３", {}, u"", false},  // full-width digit
      {u"中国 18446744073709551615", u"中国", UINT64_MAX, u"", true},
      {u"中国 18446744073709551616", u"中国 18446744073709551616", {}, u"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.line));
    const WordListEntry e = parseWordListLine(c.line);
    EXPECT_EQ(test::u8(e.word), test::u8(c.word));
    EXPECT_EQ(e.frequency, c.frequency);
    EXPECT_EQ(test::u8(e.tag), test::u8(c.tag));
    EXPECT_EQ(e.wellFormed, c.wellFormed);
  }
}

TEST(WordList, UnreadableFileNamesTheSystemReason) {
  try {
    readFileBytes("/nonexistent-folder/dic.txt");
    // Without this, a read that returned normally would pass the test.
    ADD_FAILURE() << "read a missing file";
  } catch (const DictionaryError& e) {
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(e.what(), "/nonexistent-folder/dic.txt: cannot read: No such file or directory");
  }
}

// The bound on what a load reads: a longer file is refused from its size, before it is read (the
// file here is sparse, so it costs no disk).
TEST(WordList, OverlongFileIsRefusedUnread) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "dic.txt";
  // The first size is one byte past the limit, the second 1 TiB. The shift needs the wide type, as
  // 1 << 40 does not fit a 32-bit int.
  for (const std::uintmax_t size :
       {std::uintmax_t{kMaxWordListBytes} + 1, std::uintmax_t{1} << 40}) {
    SCOPED_TRACE(size);
    std::filesystem::resize_file(dir.write("dic.txt", ""), size);
    try {
      readFileBytes(file);
      ADD_FAILURE() << "read an overlong file";
    } catch (const DictionaryError& e) {
      EXPECT_EQ(e.what(),
                file.string() + ": longer than the 1 GiB (1073741824 bytes) a word list may hold");
    }
  }
}

}  // namespace
}  // namespace tavrin
