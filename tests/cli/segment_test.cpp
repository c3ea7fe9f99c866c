// `tavrin segment` run as a process: the output forms, whole-input modes, inputs and threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cli/tavrin_process.h"
#include "text/codec.h"

namespace tavrin::test {
namespace {

std::vector<std::string> segmentArgs(std::vector<std::string> extra) {
  std::vector<std::string> args{"segment", "--dic", fixtureDic().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Lines that show every form: traditional and upper case, CR LF, a blank line, a line with runs but
// no queued run, a line without any run, and a last line without a line end.
constexpr const char* kInput = "今天天氣很好ABC123\r\n\n中国 abc 3.14\n，。！\n北京大学人民";

TEST(SegmentCommandLine, WritesOneLinePerInputLine) {
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  const Case cases[] = {
      {{},
       "今天 天气 很好 今天天气很好 abc123\n"
       "\n"
       "中国 abc 3.14\n"
       "\n"
       "北京大学 人民 北京 大学 北京大学人民\n"},
      {{"--json"},
       "{\"words\":[\"今天\",\"天气\",\"很好\"],\"runs\":[\"今天天气很好\",\"abc123\"]}\n"
       "{\"words\":[],\"runs\":[]}\n"
       "{\"words\":[],\"runs\":[\"中国\",\"abc\",\"3.14\"]}\n"
       "{\"words\":[],\"runs\":[]}\n"
       "{\"words\":[\"北京大学\",\"人民\",\"北京\",\"大学\"],\"runs\":[\"北京大学人民\"]}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0]);
    const ProcessResult r = runTavrinWithInput(segmentArgs(c.options), kInput);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
  }
}

// A document ends at CR LF, LF or a lone CR, as a word-list line does; each convention, and a mix,
// gives the same documents.
TEST(SegmentCommandLine, EveryLineEndConventionEndsADocument) {
  const std::string expected = "今天 天气 很好 今天天气很好\n\n中国\n北京 大学 北京大学\n";
  const std::pair<const char*, std::string> cases[] = {
      {"LF", "今天天气很好\n\n中国\n北京大学\n"},
      {"CR LF", "今天天气很好\r\n\r\n中国\r\n北京大学"},
      {"CR", "今天天气很好\r\r中国\r北京大学\r"},
      {"mixed", "今天天气很好\r\n\r中国\n北京大学\r"},
  };
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    const ProcessResult r = runTavrinWithInput(segmentArgs({}), input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
  }
}

// A line longer than a block is read on until it ends, here in reads that end at 1 MiB, just
// after the CR: a CR LF whose LF opens the next read is still one line end, and a lone CR at the
// end of a read is one too. Each must give what LF gives.
TEST(SegmentCommandLine, LineEndAcrossReadsCountsOnce) {
  TempDir dir;
  const std::string longLine((std::size_t{1} << 20) - 1, 'a');  // ends just before the 1 MiB mark
  const std::pair<std::string, std::string> cases[] = {
      {longLine + "\r\n中国\n", longLine + "\n中国\n"},
      {longLine + "\r\r中国", longLine + "\n\n中国\n"},
  };
  for (const auto& [input, withLf] : cases) {
    SCOPED_TRACE(input.substr(longLine.size()));
    const ProcessResult r = runTavrin(segmentArgs({dir.write("in.txt", input).string()}));
    const ProcessResult expected = runTavrin(segmentArgs({dir.write("lf.txt", withLf).string()}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected.out);
  }
}

TEST(SegmentCommandLine, WholeInputIsOneDocument) {
  // The second line repeats the first: as one document its runs and words are seen already.
  const std::string input = "今天天气很好\n今天天气很好 中国\n";
  const ProcessResult whole = runTavrinWithInput(segmentArgs({"--whole"}), input);
  EXPECT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(whole.out, "今天 天气 很好 今天天气很好 中国\n");

  const ProcessResult json = runTavrinWithInput(segmentArgs({"--whole", "--json"}), input);
  EXPECT_EQ(json.out,
            "{\"words\":[\"今天\",\"天气\",\"很好\"],\"runs\":[\"今天天气很好\",\"中国\"]}\n");

  const ProcessResult empty = runTavrinWithInput(segmentArgs({"--whole"}), "");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "\n");
}

TEST(SegmentCommandLine, ClassicPrintsTheWindowsTexts) {
  const std::regex status("^获得词语\\+句子5个，耗时:[0-9]+(\\.[0-9])?毫秒\n$");
  const ProcessResult r = runTavrinWithInput(segmentArgs({"--classic"}), "今天天氣很好\nABC123\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "-今天-天气-很好\r\n今天天气很好\r\nabc123");
  EXPECT_TRUE(std::regex_match(r.err, status)) << r.err;

  // No queued run: the output starts with CR LF. No run at all: nothing.
  EXPECT_EQ(runTavrinWithInput(segmentArgs({"--classic"}), "中国 abc").out, "\r\n中国\r\nabc");
  const ProcessResult none = runTavrinWithInput(segmentArgs({"--classic"}), "，。");
  EXPECT_EQ(none.out, "");
  EXPECT_TRUE(std::regex_match(none.err, std::regex("^获得词语\\+句子0个，耗时:[0-9.]+毫秒\n$")))
      << none.err;
}

TEST(SegmentCommandLine, ReadsFilesAndStandardInputInOrder) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "今天天气很好\n中国").string();
  const std::string b = dir.write("b.txt", "北京大学\n").string();
  const std::string stdinFile = dir.write("stdin", "人民\n").string();
  const std::string expected =
      "今天 天气 很好 今天天气很好\n中国\n北京 大学 北京大学\n人民\n北京 大学 北京大学\n";
  // An input that ends without a line end still ends its last line; "-" is standard input.
  const ProcessResult r = runTavrin(segmentArgs({a, b, "-", b}), stdinFile);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);

  EXPECT_EQ(runTavrin(segmentArgs({}), stdinFile).out, "人民\n");
  EXPECT_EQ(runTavrin(segmentArgs({"-"}), stdinFile).out, "人民\n");
}

TEST(SegmentCommandLine, ThreadCountDoesNotChangeTheOutput) {
  // Enough varied lines for many batches, with repeats so that the seen table matters per line.
  std::string input;
  const char* pieces[] = {"今天天气很好", "北京大学人民", "中国abc", "x", "", "3.14中国人民"};
  for (int i = 0; i < 30000; ++i) {
    input += pieces[i % 6];
    input += std::to_string(i % 97);
    input += pieces[(i / 6) % 6];
    input += (i % 5 == 0) ? "\r\n" : "\n";
  }
  TempDir dir;
  const std::string file = dir.write("many.txt", input).string();
  const ProcessResult one = runTavrin(segmentArgs({"-j", "1", file}));
  const ProcessResult four = runTavrin(segmentArgs({"-j", "4", file}));
  const ProcessResult all = runTavrin(segmentArgs({file}));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 30000);
  EXPECT_EQ(four.out, one.out);
  EXPECT_EQ(all.out, one.out);
}

TEST(SegmentCommandLine, ReadsGbk) {
  const std::string text = "今天天气很好abc\n北京大学";
  const ProcessResult utf8 = runTavrinWithInput(segmentArgs({}), text);
  const ProcessResult gbk =
      runTavrinWithInput(segmentArgs({"--encoding", "gbk"}), utf16ToGbk(utf8ToUtf16(text)));
  EXPECT_EQ(gbk.status, 0) << gbk.err;
  EXPECT_EQ(gbk.err, "");
  EXPECT_EQ(gbk.out, utf8.out);
  EXPECT_EQ(gbk.out, "今天 天气 很好 今天天气很好 abc\n北京 大学 北京大学\n");
}

TEST(SegmentCommandLine, HandlesAHundredMegabyteLine) {
  // The end marker shows that the whole line was read and segmented as one document; the second
  // line, without a line end, that the line after it is still a line of its own.
  const std::string piece = "今天天气很好abc123，";
  std::string input;
  input.reserve((std::size_t{100} << 20) + 64);
  while (input.size() < (std::size_t{100} << 20)) input += piece;
  input += "endmarker999\n今天天气很好";
  TempDir dir;
  const std::string file = dir.write("long.txt", input).string();
  std::string().swap(input);
  const ProcessResult r = runTavrin(segmentArgs({file}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "今天 天气 很好 今天天气很好 abc123 endmarker999\n今天 天气 很好 今天天气很好\n");
}

}  // namespace
}  // namespace tavrin::test
