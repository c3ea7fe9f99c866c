// `tavrin tokenize` run as a process: both output forms, both modes, offsets into GBK lines, and
// the same input options as `tavrin segment`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tavrin_process.h"

namespace tavrin::test {
namespace {

std::vector<std::string> tokenizeArgs(std::vector<std::string> extra) {
  std::vector<std::string> args{"tokenize", "--dic", fixtureDic().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

TEST(TokenizeCommandLine, WritesTheTokensOfEachLine) {
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  // Traditional and upper case, a blank line, repeats, and a last line without a line end.
  const std::string input = "北京大學 ABC\n\n大学 大学";
  const Case cases[] = {
      {{}, "北京大学 北京 大学 abc\n\n大学 大学\n"},
      {{"--query"}, "北京大学 abc\n\n大学 大学\n"},
      {{"--whole-runs"}, "北京大学 北京大学 北京 大学 abc\n\n大学 大学\n"},
      {{"--json"},
       "{\"tokens\":[{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":0,\"end\":12},"
       "{\"text\":\"北京\",\"kind\":\"word\",\"pos\":0,\"start\":0,\"end\":6},"
       "{\"text\":\"大学\",\"kind\":\"word\",\"pos\":2,\"start\":6,\"end\":12},"
       "{\"text\":\"abc\",\"kind\":\"latin\",\"pos\":4,\"start\":13,\"end\":16}]}\n"
       "{\"tokens\":[]}\n"
       "{\"tokens\":[{\"text\":\"大学\",\"kind\":\"run\",\"pos\":0,\"start\":0,\"end\":6},"
       "{\"text\":\"大学\",\"kind\":\"run\",\"pos\":2,\"start\":7,\"end\":13}]}\n"},
      {{"--whole"}, "北京大学 北京 大学 abc 大学 大学\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0]);
    const ProcessResult r = runTavrinWithInput(tokenizeArgs(c.options), input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
  }
}

TEST(TokenizeCommandLine, DropsStopWordsAndAddsPinyin) {
  const TempDir dir;
  const std::string stop = dir.write("stop.txt", "的\n大\n").string();
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  const Case cases[] = {
      {{"--stop-words", stop}, "北京大学 北京 大学 北京\n"},
      {{"--stop-words", stop, "--query", "--json"},
       "{\"tokens\":[{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":0,"
       "\"end\":12},{\"text\":\"北京\",\"kind\":\"run\",\"pos\":4,\"start\":17,\"end\":23}]}\n"},
      {{"--pinyin"},
       "北京大学 beijingdaxue bjdx 北京 beijing bj 大学 daxue dx 的 de 北京 beijing bj\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    const ProcessResult r = runTavrinWithInput(tokenizeArgs(c.options), "北京大学 的 北京");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
  const ProcessResult missing =
      runTavrinWithInput(tokenizeArgs({"--stop-words", dir.file("none.txt")}), "北京");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("none.txt: cannot read the stop-word list"), std::string::npos)
      << missing.err;
}

TEST(TokenizeCommandLine, OffsetsCountTheBytesOfAGbkLine) {
  // 北京 in GBK is four bytes; a lead byte without its trail byte ends the line and is warned
  // about once.
  const ProcessResult r =
      runTavrinWithInput(tokenizeArgs({"--json", "--encoding", "gbk"}), "\xb1\xb1\xbe\xa9 x\x81\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "{\"tokens\":[{\"text\":\"北京\",\"kind\":\"run\",\"pos\":0,\"start\":0,\"end\":4},"
            "{\"text\":\"x\",\"kind\":\"latin\",\"pos\":2,\"start\":5,\"end\":6}]}\n");
  EXPECT_NE(r.err.find("1 line had bytes that are not valid GBK"), std::string::npos) << r.err;
}

// A line of more than 8 MB in an encoding read through the page path (GB18030) gives its tokens as
// they are made, offsets into its own bytes and all: the same as the line read whole.
TEST(TokenizeCommandLine, AVeryLongGb18030LineGivesTheTokensOfTheWholeLine) {
  // 今天天气很好 北京大学 mp3 € in GB18030, and a byte that is not valid in it.
  const std::string piece =
      "\xBD\xF1\xCC\xEC\xCC\xEC\xC6\xF8\xBA\xDC\xBA\xC3 \xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7 mp3 "
      "\xA2\xE3 ";
  std::string line;
  while (line.size() < (std::size_t{9} << 20)) line += piece;
  line += "\x81 x";
  TempDir dir;
  const std::string file = dir.write("long.txt", line + "\n").string();
  const ProcessResult streamed = runTavrin(tokenizeArgs({"--json", "--encoding", "gb18030", file}));
  const ProcessResult whole =
      runTavrin(tokenizeArgs({"--json", "--whole", "--encoding", "gb18030", file}));
  EXPECT_EQ(streamed.status, 0) << streamed.err;
  EXPECT_EQ(streamed.err,
            "tavrin: warning: 1 line had bytes that are not valid GB18030; they "
            "were read as U+FFFD\n");
  // Compared whole, without a diff of some 200 MB of tokens when they differ.
  EXPECT_TRUE(streamed.out == whole.out)
      << streamed.out.size() << " bytes of output, " << whole.out.size() << " read whole";
}

TEST(TokenizeCommandLine, SharesTheInputOptionsAndStatusesOfSegment) {
  TempDir dir;
  std::string many;
  for (int i = 0; i < 3000; ++i) many += "北京大学" + std::to_string(i) + "人民\n";
  const std::string file = dir.write("many.txt", many).string();
  const ProcessResult one = runTavrin(tokenizeArgs({"--json", "-j", "1", file}));
  const ProcessResult four = runTavrin(tokenizeArgs({"--json", "-j", "4", file}));
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, four.out);
  // An unreadable input is reported and the others are still done; a bad dictionary is status 2.
  const ProcessResult missing = runTavrin(tokenizeArgs({(dir.path() / "none").string(), file}));
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, one.out.empty() ? "" : runTavrin(tokenizeArgs({file})).out);
  const ProcessResult noDic =
      runTavrinWithInput({"tokenize", "--dic", (dir.path() / "nodic").string()}, "x\n");
  EXPECT_EQ(noDic.status, 2);
  EXPECT_EQ(noDic.out, "");
}

// A line of more than 8 MB gives its tokens as they are made, not held whole; it still comes out
// in its place among the other lines, whole, and its bad bytes are counted.
TEST(TokenizeCommandLine, WritesAHugeLineInItsPlace) {
  std::string huge, expected;
  while (huge.size() < (std::size_t{9} << 20)) {
    huge += "北京大学，";
    expected += expected.empty() ? "北京大学 北京 大学" : " 北京大学 北京 大学";
  }
  huge += "\xff";
  TempDir dir;
  const std::string file =
      dir.write("huge.txt", "大学 大学\n" + huge + "\nABC\n" + huge + "\n").string();
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"-j", "1"}, std::vector<std::string>{"-j", "4"}}) {
    std::vector<std::string> args = options;
    args.push_back(file);
    const ProcessResult r = runTavrin(tokenizeArgs(args));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == "大学 大学\n" + expected + "\nabc\n" + expected + "\n") << r.out.size();
    EXPECT_NE(r.err.find("2 lines had bytes that are not valid UTF-8"), std::string::npos) << r.err;
  }
  const std::string whole = dir.write("whole.txt", huge).string();
  const ProcessResult r = runTavrin(tokenizeArgs({"--whole", whole}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out == expected + "\n") << r.out.size();
}

}  // namespace
}  // namespace tavrin::test
