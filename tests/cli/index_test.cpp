// `tavrin index` run as a process: the postings of a few words over a small set of documents, the
// counts, the JSON form, numbering across files and an unreadable input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/tavrin_process.h"

namespace tavrin::test {
namespace {

std::vector<std::string> indexArgs(std::vector<std::string> extra) {
  std::vector<std::string> args{"index", "--dic", fixtureDic().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Document 1 gives the words 中国 and 人民 and the run 中国人民; 2 is blank; 3 has only short
// runs, one of them upper case; 4 is traditional and gives the word 中国 and the run 中国人; 5 and
// 6 are two words with the same hashes, which share one entry. The last line has no line end.
constexpr const char* kDocuments = "中国人民\n\n北京 中国 ABC\r\n中國人\n乎乎住\n低乏乎";

TEST(IndexCommandLine, QueriesListOccurrencesAndDocuments) {
  struct Case {
    std::string word;
    std::string line;
  };
  const Case cases[] = {
      {"中国", "中国\t3\t1 3 4"},
      // Each query is looked up as documents are, and printed as it was looked up.
      {"中國", "中国\t3\t1 3 4"},    // simplified
      {" 中国 ", "中国\t3\t1 3 4"},  // trimmed
      {"人民", "人民\t1\t1"},
      {"中国人民", "中国人民\t1\t1"},
      {"ABC", "abc\t1\t3"},  // lower-cased
      // An invalid byte is read as U+FFFD, which the traditional-to-simplified step, like every
      // character that GBK lacks, turns into "?".
      {"中\xff", "中?\t0\t"},
      {"中国人", "中国人\t1\t4"},
      {"乎乎住", "乎乎住\t2\t5 6"},
      {"低乏乎", "低乏乎\t2\t5 6"},
      {"上海", "上海\t0\t"},
      {"人", "人\t0\t"},  // a single character left over is no item
  };
  std::vector<std::string> args = indexArgs({});
  std::string expected;
  for (const Case& c : cases) {
    args.insert(args.end(), {"-q", c.word});
    expected += c.line + "\n";
  }
  const ProcessResult r = runTavrinWithInput(args, kDocuments);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

TEST(IndexCommandLine, WithoutQueriesCountsDocumentsEntriesAndPostings) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {{}, kDocuments, "documents\t6\nentries\t7\npostings\t10\n"},
      {{"--json"}, kDocuments, "{\"documents\":6,\"entries\":7,\"postings\":10}\n"},
      {{}, "", "documents\t0\nentries\t0\npostings\t0\n"},
      {{}, "\n\n", "documents\t2\nentries\t0\npostings\t0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0]);
    const ProcessResult r = runTavrinWithInput(indexArgs(c.options), c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
}

TEST(IndexCommandLine, JsonGivesOneObjectPerQuery) {
  const ProcessResult r = runTavrinWithInput(
      indexArgs({"--json", "-q", "中國", "-q", "上海", "-q", "a\"b"}), kDocuments);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"word\":\"中国\",\"occurrences\":3,\"documents\":[1,3,4]}\n"
            "{\"word\":\"上海\",\"occurrences\":0,\"documents\":[]}\n"
            "{\"word\":\"a\\\"b\",\"occurrences\":0,\"documents\":[]}\n");
}

TEST(IndexCommandLine, RefusesAQueryWithAControlCharacter) {
  // A tab or a line end would break the one-line, tab-separated answer; no item holds one.
  for (const char* word : {"中\t国", "中国\n", "\x7f"}) {
    SCOPED_TRACE(word);
    const ProcessResult r = runTavrinWithInput(indexArgs({"-q", word}), kDocuments);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("control character"), std::string::npos) << r.err;
  }
}

TEST(IndexCommandLine, ReadsDocumentsInGbk) {
  // 中国人民 and 北京 in GBK; the query stays UTF-8, as command-line words are.
  const ProcessResult r =
      runTavrinWithInput(indexArgs({"--encoding", "gbk", "-q", "中国", "-q", "北京"}),
                         "\xd6\xd0\xb9\xfa\xc8\xcb\xc3\xf1\n\xb1\xb1\xbe\xa9\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "中国\t1\t1\n北京\t1\t2\n");
}

TEST(IndexCommandLine, NumbersDocumentsAcrossFilesAndSkipsUnreadableOnes) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "中国人民\n北京\n").string();
  const std::string b = dir.write("b.txt", "北京 中国").string();  // no line end
  const std::string missing = (dir.path() / "missing.txt").string();
  // A -q takes one word: the file after it is still a file.
  const ProcessResult r = runTavrin(indexArgs({"-q", "北京", a, missing, b, "-q", "中国"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "北京\t2\t2 3\n中国\t2\t1 3\n");
  EXPECT_NE(r.err.find(missing + ": No such file or directory"), std::string::npos) << r.err;
}

TEST(IndexCommandLine, ThreadsChangeNeitherNumberingNorOrder) {
  // Enough lines for many batches, so that batches finish out of order on several threads.
  std::string input;
  for (int i = 1; i <= 20000; ++i) input += i % 7 == 0 ? "今天天气很好\n" : "北京大学 中国人民\n";
  const std::vector<std::string> queries{"-q", "今天", "-q", "中国", "-q", "北京大学"};
  std::vector<std::string> one = indexArgs({"-j", "1"});
  std::vector<std::string> many = indexArgs({"-j", "8"});
  one.insert(one.end(), queries.begin(), queries.end());
  many.insert(many.end(), queries.begin(), queries.end());
  const ProcessResult single = runTavrinWithInput(one, input);
  const ProcessResult parallel = runTavrinWithInput(many, input);
  EXPECT_EQ(single.status, 0) << single.err;
  EXPECT_EQ(parallel.status, 0) << parallel.err;
  EXPECT_EQ(single.out, parallel.out);

  std::string todayDocs;
  for (int i = 7; i <= 20000; i += 7)
    todayDocs += (todayDocs.empty() ? "" : " ") + std::to_string(i);
  EXPECT_EQ(single.out.substr(0, single.out.find('\n')),
            "今天\t" + std::to_string(20000 / 7) + "\t" + todayDocs);
}

}  // namespace
}  // namespace tavrin::test
