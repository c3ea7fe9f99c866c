// `tavrin keywords` run as a process with the shipped dictionary: both methods, both output forms,
// tags, and the errors that stop it or skip an input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tavrin_process.h"

namespace tavrin::test {
namespace {

TEST(KeywordsCommandLine, WritesTheKeywordsOfEachLine) {
  struct Case {
    std::vector<std::string> options;
    std::string expected;
  };
  // jieba.analyse gives the same words for these lines (tests/posseg/ compares at large).
  const std::string input =
      "小明硕士毕业于中国科学院计算所，后在日本京都大学深造\n\n我来到北京清华大学\r\n";
  // The blank second line gives an empty line or an empty keyword list, so output line n still
  // answers input line n; with --whole the three lines are one document and give one line. For the
  // last line the default method puts 清华大学 first and --textrank 来到, so the cases tell the methods
  // apart.
  const Case cases[] = {
      {{"-k", "3"}, "日本京都大学 计算所 小明\n\n清华大学 来到 北京\n"},
      {{"-k", "2", "--allow-pos", "ns,nt", "--with-tags"},
       "日本京都大学/nt 中国科学院/nt\n\n清华大学/nt 北京/ns\n"},
      {{"-k", "1", "--textrank"}, "计算所\n\n来到\n"},
      {{"-k", "1", "--json", "--textrank", "--with-tags"},
       "{\"keywords\":[{\"word\":\"计算所\",\"tag\":\"n\",\"weight\":1}]}\n"
       "{\"keywords\":[]}\n"
       "{\"keywords\":[{\"word\":\"来到\",\"tag\":\"v\",\"weight\":1}]}\n"},
      {{"-k", "2", "--whole"}, "日本京都大学 计算所\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.back());
    std::vector<std::string> args{"keywords"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult r = runTavrinWithInput(args, input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
}

TEST(KeywordsCommandLine, TakesTheUsersTableAndStopWords) {
  const TempDir dir;
  // Each of these words occurs once in the line, so the table decides: 来到 wins with 50, and once
  // it is a stop word 清华大学 follows with 2 against 1 for 北京.
  const std::string idf = dir.write("idf.txt", "来到 50\n北京 1\n大学 1\n清华大学 2\n").string();
  const std::string stop = dir.write("stop.txt", "来到\n").string();
  const std::string line = "我来到北京清华大学\n";
  EXPECT_EQ(runTavrinWithInput({"keywords", "-k", "1", "--idf", idf}, line).out, "来到\n");
  EXPECT_EQ(
      runTavrinWithInput({"keywords", "-k", "1", "--idf", idf, "--stop-words", stop}, line).out,
      "清华大学\n");
}

TEST(KeywordsCommandLine, SaysWhatFailed) {
  const TempDir dir;
  const std::string bad = dir.write("idf.txt", "来到\n").string();
  // The only line has a word but no number. A bad table stops the run with status 2 before any
  // keywords are written, though the input is good.
  const ProcessResult badTable = runTavrinWithInput({"keywords", "--idf", bad}, "我来到北京\n");
  EXPECT_EQ(badTable.status, 2);
  EXPECT_NE(badTable.err.find("idf.txt:1: not `word idf`"), std::string::npos) << badTable.err;
  EXPECT_EQ(badTable.out, "");

  const std::string good = dir.write("in.txt", "我来到北京清华大学\n").string();
  // Unlike a bad table, a missing input only makes the status 1: the file after it is still read
  // and answered.
  const ProcessResult missing =
      runTavrin({"keywords", "-k", "1", (dir.path() / "none.txt").string(), good});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "清华大学\n");
  EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace tavrin::test
