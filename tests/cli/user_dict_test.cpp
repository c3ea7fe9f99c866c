// --user-dict FILE on every subcommand that loads a dictionary: the list's words are found and
// segmented, several lists add up in order, and a list that cannot be read stops the command with
// status 2 and one line naming the file and the line, before any output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tavrin_process.h"

namespace tavrin::test {
namespace {

TEST(UserDictOption, EverySubcommandSegmentsWithTheListsWords) {
  TempDir dir;
  const std::string first = dir.write("first.txt", "天气很好 5\n").string();
  const std::string second = dir.write("second.txt", "北京今天\n").string();
  const std::string dic = fixtureDic().string();
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"segment", "--dic", dic}, "今天天气很好", "今天 天气 很好 今天天气很好\n"},
      {{"segment", "--dic", dic, "--user-dict", first},
       "今天天气很好",
       "今天 天气很好 天气 很好 今天天气很好\n"},
      {{"segment", "--dic", dic, "--user-dict", first, "--user-dict", second},
       "北京今天天气很好",
       "北京今天 天气很好 北京 今天 天气 很好 北京今天天气很好\n"},
      {{"tokenize", "--dic", dic, "--query", "--user-dict", first}, "天气很好", "天气很好\n"},
      {{"lookup", "--dic", dic, "--user-dict", second, "北京今天", "今天北京"},
       "",
       "北京今天\tfound\n今天北京\tnot found\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + ' ';
    SCOPED_TRACE(line);
    const ProcessResult r = runTavrinWithInput(c.args, c.input);
    EXPECT_EQ(r.out, c.out) << r.err;
  }
  // The index counts the added word as one item.
  const ProcessResult indexed = runTavrinWithInput(
      {"index", "--dic", dic, "--user-dict", first, "-q", "天气很好"}, "今天天气很好\n天气很好\n");
  EXPECT_EQ(indexed.status, 0) << indexed.err;
  EXPECT_NE(indexed.out.find("天气很好"), std::string::npos) << indexed.out;
}

TEST(UserDictOption, AListThatCannotBeReadStopsTheCommand) {
  TempDir dir;
  const std::string dic = fixtureDic().string();
  struct Case {
    std::string file;
    std::string bytes;  // empty: not written
    std::string message;
  };
  const Case cases[] = {
      {"missing.txt", "", "missing.txt: "},
      {"bad.txt", "天气很好 12x\n", "bad.txt: line 1 is not `word [frequency] [tag]`"},
      {"bytes.txt", "ok\n\xff\xfe\n", "bytes.txt: line 2 is not valid GBK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file =
        c.bytes.empty() ? (dir.path() / c.file).string() : dir.write(c.file, c.bytes).string();
    for (const char* command : {"segment", "tokenize"}) {
      const ProcessResult r =
          runTavrinWithInput({command, "--dic", dic, "--user-dict", file}, "今天天气很好\n");
      EXPECT_EQ(r.status, 2) << command;
      EXPECT_EQ(r.out, "") << command;
      EXPECT_NE(r.err.find("tavrin: cannot load the dictionary: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
  }
}

// A GBK list that an editor added a UTF-8 line to: read as GBK, that line becomes other
// characters, and the command says so as it does for dic.txt, then goes on.
TEST(UserDictOption, UTF8LinesInAGbkListAreNamed) {
  TempDir dir;
  // 天气很好 in GBK, then 北京今天 in UTF-8.
  const std::string file =
      dir.write("mixed.txt", "\xCC\xEC\xC6\xF8\xBA\xDC\xBA\xC3 5\n北京今天\n").string();
  const ProcessResult r = runTavrinWithInput(
      {"segment", "--dic", fixtureDic().string(), "--user-dict", file}, "今天天气很好\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "tavrin: warning: " + file +
                       ": line 2 is UTF-8, but other lines are not, so the file was read as GBK "
                       "and this line as other characters; save the whole file in one encoding "
                       "(UTF-8)\n");
  EXPECT_EQ(r.out, "今天 天气很好 天气 很好 今天天气很好\n");
}

}  // namespace
}  // namespace tavrin::test
