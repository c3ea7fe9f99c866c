// `tavrin segment|tokenize|index --warc` run as a process over WARC files written here: every
// sound record that holds a page is one document, in file order, whatever damage lies around it;
// each damaged record is a warning naming its file offset, and only an unreadable file fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/tavrin_process.h"
#include "warc/warc_builder.h"

namespace tavrin::test {
namespace {

std::vector<std::string> args(const char* command, std::vector<std::string> extra) {
  std::vector<std::string> a{command, "--dic", fixtureDic().string()};
  a.insert(a.end(), extra.begin(), extra.end());
  return a;
}

// The lines of `text`.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t lf; (lf = text.find('\n', from)) != std::string::npos; from = lf + 1) {
    out.push_back(text.substr(from, lf - from));
  }
  return out;
}

const std::string kUtf8Page = "<p>今天天气很好</p>";
const std::string kGbkPage = "\xb1\xb1\xbe\xa9\xb4\xf3\xd1\xa7 ok";  // 北京大学 ok in GBK

std::vector<std::string> goodRecords() {
  return {pageRecord("http://a.example/1", "<urn:uuid:1>", kUtf8Page),
          pageRecord("http://a.example/2", "<urn:uuid:2>", kGbkPage, "text/html; charset=gb2312"),
          warcRecord("response", "http://a.example/3", "<urn:uuid:3>", "application/http",
                     httpMessage(200, {"Content-Type: text/plain", "Transfer-Encoding: chunked"},
                                 chunked("中国人民", 4))),
          warcRecord("resource", "file:///4.txt", "<urn:uuid:4>", "text/plain", "人民大学")};
}

std::string lyingLength(std::string record) {
  const std::size_t at = record.find("Content-Length: ") + 16;
  return record.replace(at, record.find("\r\n", at) - at, "9");
}

// The member with a few bytes of its deflate data changed.
std::string flip(std::string member) {
  for (std::size_t i = member.size() / 3; i < member.size() / 3 + 6; ++i) member[i] ^= 0x55;
  return member;
}

struct FileCase {
  const char* name;
  std::vector<Piece> pieces;  // the good records, in order, with damage between and after
};

TEST(WarcCommandLine, DamagedFilesGiveEveryGoodRecord) {
  const std::vector<std::string> good = goodRecords();
  std::string allGood;
  for (const std::string& r : good) allGood += r;
  const std::string cut = gzipMember(good[3]);
  const FileCase cases[] = {
      {"plain, a damaged header and a lying Content-Length",
       {{good[0]},
        {"WARC/1.1\r\nWARC-Type: response\r\nContent-Length: many\r\n\r\nxx\r\n\r\n", true},
        {good[1]},
        {lyingLength(good[0]), true},
        {good[2]},
        {good[3]}}},
      {"gzip members, a damaged one in the middle and the last cut short",
       {{gzipMember(good[0])},
        {gzipMember(good[1])},
        {gzipMember(good[2]).substr(0, 30), true},
        {gzipMember(good[2])},
        {gzipMember(good[3])},
        {cut.substr(0, cut.size() - 5), true}}},
      {"one gzip member for the whole file", {{gzipMember(allGood)}}},
  };
  TempDir dir;
  const std::string clean = dir.write("clean.warc", allGood).string();
  for (const char* command : {"segment", "tokenize"}) {
    const ProcessResult expected = runTavrin(args(command, {"--json", "--warc", clean}));
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_EQ(lines(expected.out).size(), 4u);
    for (const FileCase& c : cases) {
      SCOPED_TRACE(std::string(command) + ": " + c.name);
      const BuiltFile file = join(c.pieces);
      const std::string path = dir.write("case.warc", file.bytes).string();
      const ProcessResult r = runTavrin(args(command, {"--json", "--warc", path}));
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.out, expected.out);
      for (unsigned long long offset : file.damagedOffsets) {
        EXPECT_NE(r.err.find(path + ": offset " + std::to_string(offset) + ": "), std::string::npos)
            << r.err;
      }
      const std::size_t n = file.damagedOffsets.size();
      if (n != 0) {
        EXPECT_NE(r.err.find(std::to_string(n) + " damaged WARC records were skipped"),
                  std::string::npos)
            << r.err;
      } else {
        EXPECT_EQ(r.err, "");
      }
    }
  }
}

// Pages in the encodings a crawl meets, read as pages: the charset from the HTTP header, HTML
// text without its tags and scripts, blocks kept apart.
std::vector<std::string> encodedRecords() {
  const std::string gb18030 = "\x95\x34\xB2\x35\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7";  // 𠮷北京大学
  const std::string big5 = "<p>\xA5\x5F\xA8\xCA\xA4\x6A\xBE\xC7</p>";              // 北京大学
  const std::string html =
      "<title>天气</title><meta name=description content=\"很好\">"
      "<script>北京大学</script><div>北京</div><div>大&#x5B66;</div>";
  return {pageRecord("http://b.example/5", "<urn:uuid:5>", gb18030, "text/plain; charset=GB18030"),
          pageRecord("http://b.example/6", "<urn:uuid:6>", big5, "text/html; charset=big5"),
          pageRecord("http://b.example/7", "<urn:uuid:7>", html)};
}

TEST(WarcCommandLine, TokenOffsetsPointIntoEachPayload) {
  TempDir dir;
  std::string file;
  for (const std::string& r : goodRecords()) file += r;
  for (const std::string& r : encodedRecords()) file += r;
  const std::string path = dir.write("pages.warc", file).string();
  const ProcessResult r = runTavrin(args("tokenize", {"--json", "--query", "--warc", path}));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<std::string> expected = {
      // HTML: the tags are not text; offsets count them.
      "{\"tokens\":[{\"text\":\"今天\",\"kind\":\"word\",\"pos\":0,\"start\":3,\"end\":9},"
      "{\"text\":\"天气\",\"kind\":\"word\",\"pos\":2,\"start\":9,\"end\":15},"
      "{\"text\":\"很好\",\"kind\":\"word\",\"pos\":4,\"start\":15,\"end\":21}],"
      "\"encoding\":\"UTF-8\",\"encoding_source\":\"http-header\","
      "\"uri\":\"http://a.example/1\",\"record\":\"<urn:uuid:1>\",\"title\":\"\","
      "\"description\":\"\"}",
      // GBK (named GB2312): two bytes a character, offsets in the page's own bytes.
      "{\"tokens\":[{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":0,\"end\":8},"
      "{\"text\":\"ok\",\"kind\":\"latin\",\"pos\":4,\"start\":9,\"end\":11}],"
      "\"encoding\":\"GBK\",\"encoding_source\":\"http-header\","
      "\"uri\":\"http://a.example/2\",\"record\":\"<urn:uuid:2>\",\"title\":\"\","
      "\"description\":\"\"}",
      // The chunked body's offsets count the page, not the chunk framing. Plain text with no
      // charset: well-formed UTF-8 is read as such.
      "{\"tokens\":[{\"text\":\"中国\",\"kind\":\"word\",\"pos\":0,\"start\":0,\"end\":6},"
      "{\"text\":\"人民\",\"kind\":\"word\",\"pos\":2,\"start\":6,\"end\":12}],"
      "\"encoding\":\"UTF-8\",\"encoding_source\":\"utf-8-valid\","
      "\"uri\":\"http://a.example/3\",\"record\":\"<urn:uuid:3>\"}",
      "{\"tokens\":[{\"text\":\"人民\",\"kind\":\"word\",\"pos\":0,\"start\":0,\"end\":6},"
      "{\"text\":\"大学\",\"kind\":\"word\",\"pos\":2,\"start\":6,\"end\":12}],"
      "\"encoding\":\"UTF-8\",\"encoding_source\":\"utf-8-valid\","
      "\"uri\":\"file:///4.txt\",\"record\":\"<urn:uuid:4>\"}",
      // GB18030's four-byte form is one character, one unit.
      "{\"tokens\":[{\"text\":\"𠮷\",\"kind\":\"char\",\"pos\":0,\"start\":0,\"end\":4},"
      "{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":1,\"start\":4,\"end\":12}],"
      "\"encoding\":\"GB18030\",\"encoding_source\":\"http-header\","
      "\"uri\":\"http://b.example/5\",\"record\":\"<urn:uuid:5>\"}",
      "{\"tokens\":[{\"text\":\"北京大学\",\"kind\":\"word\",\"pos\":0,\"start\":3,\"end\":11}],"
      // A page that says Big5 is read as Big5-HKSCS, its superset, as browsers read it.
      "\"encoding\":\"Big5-HKSCS\",\"encoding_source\":\"http-header\","
      "\"uri\":\"http://b.example/6\",\"record\":\"<urn:uuid:6>\",\"title\":\"\","
      "\"description\":\"\"}",
      // The script gives nothing, the two blocks do not join into 北京大学, and 学 comes from a
      // reference, which its token spans.
      "{\"tokens\":[{\"text\":\"北京\",\"kind\":\"run\",\"pos\":0,\"start\":95,\"end\":101},"
      "{\"text\":\"大学\",\"kind\":\"run\",\"pos\":2,\"start\":112,\"end\":123}],"
      "\"encoding\":\"UTF-8\",\"encoding_source\":\"http-header\","
      "\"uri\":\"http://b.example/7\",\"record\":\"<urn:uuid:7>\",\"title\":\"天气\","
      "\"description\":\"很好\"}"};
  EXPECT_EQ(lines(r.out), expected);
  // Plain output names each record's URI before its text.
  const ProcessResult plain = runTavrin(args("segment", {"--warc", path}));
  EXPECT_EQ(lines(plain.out).at(1), "http://a.example/2\t北京 大学 北京大学 ok");
}

TEST(WarcCommandLine, IndexNumbersRecordsAcrossFilesAndThreadsKeepTheOrder) {
  TempDir dir;
  std::string plain, packed;
  for (int i = 0; i < 1500; ++i) {
    const std::string r =
        pageRecord("http://a.example/" + std::to_string(i), "<urn:uuid:" + std::to_string(i) + ">",
                   i % 3 == 0 ? "北京大学" : "今天天气 " + std::to_string(i));
    (i < 700 ? plain : packed) += i < 700 ? r : gzipMember(r);
  }
  const std::string a = dir.write("a.warc", plain).string();
  const std::string b = dir.write("b.warc.gz", packed).string();
  const ProcessResult one = runTavrin(args("tokenize", {"--json", "--warc", "-j", "1", a, b}));
  const ProcessResult four = runTavrin(args("tokenize", {"--json", "--warc", "-j", "4", a, b}));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(lines(one.out).size(), 1500u);
  EXPECT_EQ(one.out, four.out);
  const ProcessResult index =
      runTavrin(args("index", {"--warc", "-j", "4", "-q", "北京大学", a, b}));
  ASSERT_EQ(index.status, 0) << index.err;
  std::string documents;
  for (int i = 0; i < 1500; i += 3) documents += (i ? " " : "") + std::to_string(i + 1);
  EXPECT_EQ(index.out, "北京大学\t500\t" + documents + "\n");
}

TEST(WarcCommandLine, OnlyAnUnreadableFileFailsTheRun) {
  TempDir dir;
  const std::string good = dir.write("good.warc", goodRecords()[0]).string();
  const std::string missing = (dir.path() / "missing.warc").string();
  const ProcessResult r = runTavrin(args("tokenize", {"--warc", missing, good}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "http://a.example/1\t今天 天气 很好\n");
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  // A file that is no WARC file at all is a warning: it held no record to read.
  const std::string text = dir.write("text.txt", "just text\n").string();
  const ProcessResult notWarc = runTavrin(args("segment", {"--warc", text}));
  EXPECT_EQ(notWarc.status, 0);
  EXPECT_EQ(notWarc.out, "");
  EXPECT_NE(notWarc.err.find(text + ": offset 0: no WARC record begins here"), std::string::npos)
      << notWarc.err;
}

// A page that declares no charset and is not UTF-8 is read in the encoding ICU's detector
// guesses; JSON says so, and one warning closes the run.
TEST(WarcCommandLine, AGuessedEncodingIsNamedAndWarnedOf) {
  TempDir dir;
  std::string gbk;  // 中华人民共和国成立了，北京大学是中国的大学。
  for (int i = 0; i < 4; ++i) {
    gbk +=
        "\xD6\xD0\xBB\xAA\xC8\xCB\xC3\xF1\xB9\xB2\xBA\xCD\xB9\xFA\xB3\xC9\xC1\xA2\xC1\xCB\xA3"
        "\xAC\xB1\xB1\xBE\xA9\xB4\xF3\xD1\xA7\xCA\xC7\xD6\xD0\xB9\xFA\xB5\xC4\xB4\xF3\xD1\xA7"
        "\xA1\xA3";
  }
  const std::string path =
      dir.write("guess.warc",
                pageRecord("http://c.example/", "<urn:uuid:c>", gbk, "text/plain") +
                    pageRecord("http://c.example/2", "<urn:uuid:d>", gbk, "text/plain"))
          .string();
  const ProcessResult r = runTavrin(args("segment", {"--json", "--warc", path}));
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NE(out[0].find("\"北京大学\""), std::string::npos) << out[0];
  EXPECT_NE(out[0].find(",\"encoding\":\"GB18030\",\"encoding_source\":\"detected\","),
            std::string::npos)
      << out[0];
  EXPECT_NE(r.err.find("2 WARC records declared no charset and were read in the encoding that "
                       "ICU's detector guessed"),
            std::string::npos)
      << r.err;
}

TEST(WarcCommandLine, RefusesOptionsThatDoNotApply) {
  TempDir dir;
  const std::string good = dir.write("good.warc", goodRecords()[0]).string();
  const std::vector<std::vector<std::string>> refused = {
      {"segment", "--warc"},  // standard input is not read as WARC
      {"segment", "--warc", "--whole", good},
      {"segment", "--warc", "--classic", good},
      {"tokenize", "--warc", "--encoding", "gbk", good},
      {"tokenize", "--warc", "--whole", good},
      {"tokenize", "--warc", "--html", good},  // each record's Content-Type says whether it is HTML
  };
  for (const std::vector<std::string>& a : refused) {
    std::string trace;
    for (const std::string& word : a) trace += word + " ";
    SCOPED_TRACE(trace);
    const ProcessResult r = runTavrin(args(a[0].c_str(), {a.begin() + 1, a.end()}));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// The token options (stop words, pinyin) reach the pages of a WARC file as they reach lines and
// --html pages: the same tokens on every path.
TEST(WarcCommandLine, TokenOptionsReachEveryPage) {
  TempDir dir;
  const std::string stop = dir.write("stop.txt", "的\n大\n").string();
  const std::string text = dir.write("page.txt", "北京大学 的 北京\n").string();
  const std::string html = dir.write("page.html", "<p>北京大学 的 北京</p>").string();
  const std::string warc = dir.write("page.warc", pageRecord("http://d.example/", "<urn:uuid:e>",
                                                             "<p>北京大学 的 北京</p>"))
                               .string();
  struct Case {
    std::vector<std::string> options;
    std::string tokens;
  };
  const Case cases[] = {
      {{"--stop-words", stop}, "北京大学 北京 大学 北京"},
      {{"--pinyin"},
       "北京大学 beijingdaxue bjdx 北京 beijing bj 大学 daxue dx 的 de 北京 beijing bj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0]);
    const struct {
      std::vector<std::string> input;
      std::string lead;
    } paths[] = {{{text}, ""}, {{"--html", html}, ""}, {{"--warc", warc}, "http://d.example/\t"}};
    for (const auto& path : paths) {
      SCOPED_TRACE(path.input[0]);
      std::vector<std::string> a = c.options;
      a.insert(a.end(), path.input.begin(), path.input.end());
      const ProcessResult r = runTavrin(args("tokenize", a));
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, path.lead + c.tokens + "\n");
    }
  }
}

// A gzip file larger than the ranges its members are cut into for the threads: damage inside
// ranges and at their edges is found as reading the file in one go finds it.
TEST(WarcCommandLine, ALargeGzipFileGivesEveryGoodRecordOnAnyNumberOfThreads) {
  TempDir dir;
  std::string clean;
  std::vector<Piece> pieces;
  for (int i = 0; i < 3000; ++i) {
    const std::string r = pageRecord("http://a.example/" + std::to_string(i), "<urn:uuid:x>",
                                     "今天天气很好 北京大学 " + std::to_string(i * 7919));
    const std::string m = gzipMember(r);
    if (i % 397 == 5) {
      pieces.push_back({m.substr(0, m.size() / 2), true});  // cut short
    } else if (i % 397 == 100) {
      pieces.push_back({flip(m), true});
    } else {
      pieces.push_back({m});
      clean += r;
    }
  }
  const BuiltFile file = join(pieces);
  ASSERT_GT(file.bytes.size(), 512u << 10);
  const std::string path = dir.write("large.warc.gz", file.bytes).string();
  const std::string cleanPath = dir.write("clean.warc", clean).string();
  const ProcessResult expected = runTavrin(args("tokenize", {"--json", "--warc", cleanPath}));
  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult r = runTavrin(args("tokenize", {"--json", "--warc", "-j", jobs, path}));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, expected.out);
    std::vector<unsigned long long> offsets;
    for (const std::string& line : lines(r.err)) {
      const std::size_t at = line.find(": offset ");
      if (at != std::string::npos) offsets.push_back(std::stoull(line.substr(at + 9)));
    }
    EXPECT_EQ(offsets, file.damagedOffsets) << r.err;
  }
}

// A page of more than 8 MB gives its tokens as they are made; they are those of the page read
// as a whole document.
TEST(WarcCommandLine, AVeryLargePageGivesTheSameTokensAsItsText) {
  TempDir dir;
  std::string page;
  while (page.size() < (9u << 20)) page += "今天天气很好 北京大学 mp3 ";
  const std::string text = dir.write("page.txt", page).string();
  const std::string warc =
      dir.write("page.warc.gz", gzipMember(pageRecord("http://big.example/", "<urn:uuid:b>", page)))
          .string();
  const ProcessResult whole = runTavrin(args("tokenize", {"--json", "--whole", text}));
  const ProcessResult fromWarc = runTavrin(args("tokenize", {"--json", "--warc", warc}));
  ASSERT_EQ(fromWarc.status, 0) << fromWarc.err;
  ASSERT_GT(whole.out.size(), 2u);
  const std::string expected = whole.out.substr(0, whole.out.size() - 2) +
                               ",\"encoding\":\"UTF-8\",\"encoding_source\":\"http-header\","
                               "\"uri\":\"http://big.example/\",\"record\":\"<urn:uuid:b>\","
                               "\"title\":\"\",\"description\":\"\"}\n";
  // Compared whole, without a diff of some 90 MB of tokens when they differ.
  EXPECT_TRUE(fromWarc.out == expected)
      << fromWarc.out.size() << " bytes of output, " << expected.size() << " expected; first at "
      << std::mismatch(expected.begin(), expected.end(), fromWarc.out.begin(), fromWarc.out.end())
                 .first -
             expected.begin();
}

}  // namespace
}  // namespace tavrin::test
