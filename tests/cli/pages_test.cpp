// The command line on pages as crawlers fetch them: --encoding with any name ICU knows and with
// auto, --html (each file one page, offsets into its bytes, title and description in --json),
// and the warnings that say an encoding was guessed or looks wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli/tavrin_process.h"

namespace tavrin::test {
namespace {

std::vector<std::string> withDic(const char* command, std::vector<std::string> extra) {
  std::vector<std::string> args{command, "--dic", fixtureDic().string()};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::filesystem::path writeFile(const TempDir& dir, const char* name, const std::string& bytes) {
  const std::filesystem::path path = dir.path() / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// 北京大学 in each encoding, and a sentence of GBK long enough for the detector.
const std::string kGbk = "\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7";
const std::string kBig5 = "\xA5\x5F\xA8\xCA\xA4\x6A\xBE\xC7";
const std::string kGb18030Ji = "\x95\x34\xB2\x35";  // 𠮷, four bytes

TEST(PagesCommandLine, ReadsAnyEncodingByName) {
  struct Case {
    std::vector<std::string> options;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {{"--encoding", "big5", "--json", "--query"},
       kBig5 + " x\n",
       "{\"tokens\":[{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":0,\"end\":8},"
       "{\"text\":\"x\",\"kind\":\"latin\",\"pos\":4,\"start\":9,\"end\":10}]}\n"},
      {{"--encoding", "GB18030", "--json", "--query"},
       kGb18030Ji + kGbk + "\n",
       "{\"tokens\":[{\"text\":\"𠮷\",\"kind\":\"char\",\"pos\":0,\"start\":0,\"end\":4},"
       "{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":1,\"start\":4,\"end\":12}]}\n"},
      {{"--encoding", "utf-16le", "--whole", "--query"},
       std::string("\x17\x53\xAC\x4E\x27\x59\x66\x5B", 8),
       "北京大学\n"},
      {{"--encoding", "gbk", "--query"}, kGbk + "\n", "北京大学\n"},
      {{"--encoding", "gb2312", "--query"}, kGbk + "\n", "北京大学\n"},
      // The mark chooses UTF-16LE and is skipped; offsets still count it.
      {{"--encoding", "auto", "--whole", "--json", "--query"},
       std::string("\xFF\xFE\x17\x53\xAC\x4E\x27\x59\x66\x5B", 10),
       "{\"tokens\":[{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":2,\"end\":10}],"
       "\"encoding\":\"UTF-16LE\",\"encoding_source\":\"bom\"}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[1]);
    const ProcessResult r = runTavrinWithInput(withDic("tokenize", c.options), c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
    EXPECT_EQ(r.err, "");
  }
}

TEST(PagesCommandLine, RefusesWhatItCannotRead) {
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--encoding", "big6"}, 2, "unknown encoding \"big6\""},
      {{"--encoding", "utf-16le"}, 2, "UTF-16LE text cannot be cut into lines"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[1]);
    const ProcessResult r = runTavrinWithInput(withDic("segment", c.options), "abc\n");
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(PagesCommandLine, AutoReportsItsChoice) {
  const std::string longGbk = [] {
    std::string s;
    // 中华人民共和国成立了，北京大学是中国的大学。
    for (int i = 0; i < 4; ++i) {
      s += "\xD6\xD0\xBB\xAA\xC8\xCB\xC3\xF1\xB9\xB2\xBA\xCD\xB9\xFA\xB3\xC9\xC1\xA2\xC1\xCB\xA3"
           "\xAC\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7\xCA\xC7\xD6\xD0\xB9\xFA\xB5\xC4\xB4\xF3\xD1\xA7"
           "\xA1\xA3";
    }
    return s;
  }();
  struct Case {
    const char* name;
    std::string input;
    std::string fields;  // what ends each JSON line
    bool warnsOfAGuess;
  };
  const Case cases[] = {
      {"utf-8 mark", "\xEF\xBB\xBF北京大学\n",
       ",\"encoding\":\"UTF-8\",\"encoding_source\":\"bom\"}", false},
      {"gbk, guessed", longGbk + "\n",
       ",\"encoding\":\"GB18030\",\"encoding_source\":\"detected\"}", true},
      {"ascii", "abc\n", ",\"encoding\":\"UTF-8\",\"encoding_source\":\"default\"}", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r =
        runTavrinWithInput(withDic("tokenize", {"--encoding", "auto", "--json"}), c.input);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_GE(r.out.size(), c.fields.size() + 1);
    EXPECT_EQ(r.out.substr(r.out.size() - 1 - c.fields.size()), c.fields + "\n");
    EXPECT_EQ(r.err.find("a guess of ICU's detector") != std::string::npos, c.warnsOfAGuess)
        << r.err;
  }
}

// The hint looks at the sample that --encoding auto reads, not at one line: a first line of two
// Big5 characters alone looks like GB18030 to ICU's detector, the text as a whole like Big5.
TEST(PagesCommandLine, WrongEncodingNamesTheLikelyOne) {
  std::string gbk;
  for (int i = 0; i < 6; ++i) gbk += kGbk + "\xCA\xC7\xD6\xD0\xB9\xFA\xB5\xC4\xB4\xF3\xD1\xA7\n";
  // 臺灣, then lines of 中華民國的經濟發展非常迅速，電腦產業舉世聞名。這裡的人民勤勞又聰明。
  std::string big5 = "\xBB\x4F\xC6\x57\n";
  for (int i = 0; i < 6; ++i) {
    big5 +=
        "\xA4\xA4\xB5\xD8\xA5\xC1\xB0\xEA\xAA\xBA\xB8\x67\xC0\xD9\xB5\x6F\xAE\x69\xAB\x44\xB1\x60"
        "\xA8"
        "\xB3\xB3\x74\xA1\x41\xB9\x71\xB8\xA3\xB2\xA3\xB7\x7E\xC1\x7C\xA5\x40\xBB\x44\xA6\x57\xA1"
        "\x43"
        "\xB3\x6F\xB8\xCC\xAA\xBA\xA4\x48\xA5\xC1\xB6\xD4\xB3\xD2\xA4\x53\xC1\x6F\xA9\xFA\xA1\x43"
        "\n";
  }
  struct Case {
    const char* name;
    std::string input;
    const char* lines;
    const char* hint;
  };
  const Case cases[] = {
      {"GBK", gbk, "6 lines had bytes", "looks like GB18030: try --encoding gb18030"},
      {"Big5 opening with a short line", big5, "7 lines had bytes",
       "looks like Big5-HKSCS: try --encoding big5-hkscs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProcessResult r = runTavrinWithInput(withDic("segment", {}), c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find(std::string(c.lines) + " that are not valid UTF-8"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(c.hint), std::string::npos) << r.err;
  }
}

TEST(PagesCommandLine, HtmlPagesAreOneDocumentEach) {
  const TempDir dir;
  const std::filesystem::path gbkPage =
      writeFile(dir, "gbk.html",
                "<html><head><meta charset=gb2312><title>\xB1\xB1\xBE\xA9</title>"
                "<meta name=description content='\xB4\xF3\xD1\xA7'></head><body>"
                "<p>" +
                    kGbk +
                    "<script>\xB4\xF3\xD1\xA7</script></p><div>&#x5927;\xD1\xA7</div></body>"
                    "</html>");
  const std::filesystem::path big5Page =
      writeFile(dir, "big5.html", "<p>" + kBig5 + "</p><td>a&amp;b</td>");
  // Two pages, two lines; the first declares its charset (GB2312, read as GBK). The script
  // gives nothing; 大 comes from an entity, which its token spans.
  const ProcessResult r = runTavrin(withDic(
      "tokenize", {"--html", "--json", "--query", gbkPage.string(), gbkPage.string(), "-j", "2"}));
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string line =
      "{\"tokens\":[{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":106,\"end\":114},"
      "{\"text\":\"大学\",\"kind\":\"run\",\"pos\":4,\"start\":144,\"end\":154}],"
      "\"encoding\":\"GBK\",\"encoding_source\":\"meta\",\"file\":\"" +
      gbkPage.string() + "\",\"title\":\"北京\",\"description\":\"大学\"}\n";
  EXPECT_EQ(r.out, line + line);
  EXPECT_EQ(r.err, "");

  const ProcessResult big5 =
      runTavrin(withDic("tokenize", {"--html", "--encoding", "big5", "--json", big5Page.string()}));
  EXPECT_EQ(big5.status, 0) << big5.err;
  EXPECT_NE(
      big5.out.find("{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":3,\"end\":11}"),
      std::string::npos)
      << big5.out;
  // The cell is a separate line, and & comes from an entity: a, then b, each a unit after the
  // four Han characters.
  EXPECT_NE(big5.out.find("{\"text\":\"a\",\"kind\":\"latin\",\"pos\":4,\"start\":19,\"end\":20},"
                          "{\"text\":\"b\",\"kind\":\"latin\",\"pos\":5,\"start\":25,\"end\":26}"),
            std::string::npos)
      << big5.out;
}

// A page nested deeper than the parser is let go is read all the same, its text kept, and the
// warning names it.
TEST(PagesCommandLine, ADeeplyNestedPageIsReadAndNamed) {
  const TempDir dir;
  std::string page;
  for (int i = 0; i < 100000; ++i) page += "<div>";
  page += kGbk;
  const std::filesystem::path deep = writeFile(dir, "deep.html", page);
  const ProcessResult r =
      runTavrin(withDic("tokenize", {"--html", "--encoding", "gbk", "--query", deep.string()}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "北京大学\n");
  EXPECT_EQ(r.err, "tavrin: " + deep.string() +
                       ": warning: its HTML nests elements more than 4096 deep; the tags below "
                       "that depth were left out and their text kept\n");
}

TEST(PagesCommandLine, HtmlWorksForSegmentAndIndex) {
  const TempDir dir;
  const std::filesystem::path one = writeFile(dir, "one.html", "<p>北京<b>大学</b></p>");
  const std::filesystem::path two = writeFile(dir, "two.html", "<p>北京</p><p>大学</p>");
  const ProcessResult segment =
      runTavrin(withDic("segment", {"--html", one.string(), two.string()}));
  EXPECT_EQ(segment.status, 0) << segment.err;
  EXPECT_EQ(segment.out, "北京 大学 北京大学\n北京 大学\n");
  // 北京大学 is a word of the first page only: the second page's two paragraphs keep it apart.
  // Numbered in input order, however many threads read the pages.
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult index =
        runTavrin(withDic("index", {"--html", "-j", jobs, "-q", "北京大学", "-q", "北京",
                                    one.string(), two.string(), one.string()}));
    EXPECT_EQ(index.status, 0) << index.err;
    EXPECT_EQ(index.out, "北京大学\t2\t1 3\n北京\t3\t1 2 3\n");
  }
}

}  // namespace
}  // namespace tavrin::test
