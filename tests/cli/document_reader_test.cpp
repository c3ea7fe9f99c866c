// The line-mode reader: whatever the block size and wherever its reads end, the blocks cut into
// the same lines as the inputs read whole, and a CR LF cut by a read is still one line end.
#include "cli/document_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace tavrin::cli {
namespace {

// The lines of each input, as line mode must give them: CR LF, LF and a lone CR end a line, and so
// does the end of an input.
std::vector<std::string> expectedLines(const std::vector<std::string>& inputs) {
  std::vector<std::string> lines;
  for (const std::string& input : inputs) {
    std::string line;
    for (std::size_t i = 0; i < input.size(); ++i) {
      if (input[i] != '\n' && input[i] != '\r') {
        line += input[i];
        continue;
      }
      if (input[i] == '\r' && i + 1 < input.size() && input[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> readAllLines(const std::vector<std::string>& files, std::size_t target) {
  DocumentReader reader(files);
  LineBlock block;
  std::vector<std::string> lines;
  while (reader.readLines(block, target)) {
    EXPECT_FALSE(block.bytes().empty());
    LineSplitter splitter(block.bytes());
    std::string_view line;
    while (splitter.next(line)) lines.emplace_back(line);
  }
  EXPECT_TRUE(block.bytes().empty());
  EXPECT_FALSE(reader.failed());
  return lines;
}

TEST(DocumentReader, BlocksHoldTheSameLinesWhateverTheirSize) {
  // Reads are of 64 KiB at least, so a CR as byte 65535 ends the first read of a file; the LF
  // after it opens the next. The random inputs put line ends of every kind everywhere else.
  const std::string crAtReadEnd = std::string(65535, 'a') + "\r\nb\r";
  const std::string loneCrAtReadEnd = std::string(65535, 'a') + "\r\r\nb";
  std::mt19937 random(7);
  const char* pieces[] = {"中国", "x", "\n", "\r", "\r\n", "\n\n", "\r\r"};
  std::vector<std::string> randomInputs(3);
  for (std::string& input : randomInputs) {
    while (input.size() < 200000) input += pieces[random() % 7];
  }
  randomInputs[1] += '\r';  // ends with a CR; the next input opens with an LF of its own
  randomInputs[2] = "\n" + randomInputs[2] + "no line end";

  const std::vector<std::vector<std::string>> cases = {
      {crAtReadEnd}, {loneCrAtReadEnd}, randomInputs, {"", "a", "", "\r", "\n", "b\r\n"}};
  test::TempDir dir;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < cases[c].size(); ++i) {
      files.push_back(dir.write(std::to_string(c) + "-" + std::to_string(i), cases[c][i]).string());
    }
    const std::vector<std::string> expected = expectedLines(cases[c]);
    for (const std::size_t target : {1, 100, 65536, 70000, 1 << 20}) {
      SCOPED_TRACE("case " + std::to_string(c) + ", blocks of " + std::to_string(target));
      EXPECT_EQ(readAllLines(files, target), expected);
    }
  }
}

TEST(DocumentReader, NamesTheWideUnicodeByteOrderMarks) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view head;
    const char* mark;
  };
  const Case cases[] = {
      {"\xFF\xFE\x0A\x4E"sv, "UTF-16LE"},
      {"\xFF\xFE"sv, "UTF-16LE"},
      {"\xFE\xFF\x4E\x0A"sv, "UTF-16BE"},
      {"\xFF\xFE\0\0"sv, "UTF-32LE"},
      {"\0\0\xFE\xFF"sv, "UTF-32BE"},
      // UTF-8's mark is text like any other; a GBK character may open with 0xFE.
      {"\xEF\xBB\xBF"sv, nullptr},
      {"\xFE\x50"sv, nullptr},
      {"\xFF"sv, nullptr},
      {"\0\0"sv, nullptr},
      {""sv, nullptr},
  };
  for (const Case& c : cases) {
    const char* mark = wideUnicodeMark(c.head);
    EXPECT_STREQ(mark, c.mark) << testing::PrintToString(std::string(c.head));
  }
}

// The first bytes, read apart to look for a mark, come first in both modes: inputs shorter than a
// mark, and ones that open like one without being one, are read whole. A marked input is refused
// and the next one read.
TEST(DocumentReader, FirstBytesAreReadBeforeTheRest) {
  const std::vector<std::string> inputs = {
      "\xFE\x50\xFE\x51\n\xFE", "\xFF", "", "ab\ncd", std::string("\0\0x\n", 4),
      std::string(70000, 'z')};
  test::TempDir dir;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    files.push_back(dir.write(std::to_string(i), inputs[i]).string());
  }
  for (const std::size_t target : {1, 65536}) {
    EXPECT_EQ(readAllLines(files, target), expectedLines(inputs));
  }
  DocumentReader whole(files);
  std::string rest;
  whole.appendRest(rest);
  EXPECT_EQ(rest, "\xFE\x50\xFE\x51\n\xFE\n\xFF\nab\ncd\n" + std::string("\0\0x\n", 4) +
                      std::string(70000, 'z') + "\n");
  EXPECT_TRUE(whole.openedAny());
  EXPECT_FALSE(whole.failed());

  const std::vector<std::string> marked = {dir.write("u16", "\xFF\xFE\x0A\x4E").string(), files[3]};
  DocumentReader refusing(marked);
  rest.clear();
  refusing.appendRest(rest);
  EXPECT_EQ(rest, "ab\ncd\n");
  EXPECT_TRUE(refusing.failed());
}

}  // namespace
}  // namespace tavrin::cli
