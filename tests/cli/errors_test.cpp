// What a user of `tavrin` gets when something is wrong: a missing or damaged dictionary, an input
// that cannot be read, bytes that are not valid in the encoding, and a command line that cannot be
// understood.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/tavrin_process.h"

namespace tavrin::test {
namespace {

namespace fs = std::filesystem;

// Counts line ends, so a final line without one is not counted: "a\nb" gives 1. The tests use it
// to check how many messages reached standard error, each of which must therefore end its line.
std::size_t lineCount(const std::string& s) {
  return std::count(s.begin(), s.end(), '\n');
}

TEST(CommandLineErrors, DictionaryThatCannotBeLoadedStopsWithStatusTwo) {
  TempDir dir;
  const fs::path missing = dir.path() / "nowhere";
  const fs::path shortKey = dir.path() / "short-key";
  // Called without options, fs::copy makes the target folder and copies the files directly inside
  // the source, so the damage below is done to a copy and the shared fixture stays whole for the
  // other tests.
  fs::copy(fixtureDic(), shortKey);
  // The file is still there but holds only 1000 bytes, which makes this the damaged case, as
  // against the missing files of the other two.
  fs::resize_file(shortKey / "key.dat", 1000);
  const fs::path noBuckets = dir.path() / "no-buckets";
  fs::copy(fixtureDic(), noBuckets);
  fs::remove(noBuckets / "m.dat");
  const fs::path input = dir.write("in.txt", "今天天气很好\n");

  struct Case {
    fs::path dic;
    std::string named;  // the file that the message must name
  };
  // The folder names "short-key" and "no-buckets" do not contain "key.dat" or "m.dat", so a
  // message that gives only the folder does not pass.
  const Case cases[] = {{missing, "nowhere"}, {shortKey, "key.dat"}, {noBuckets, "m.dat"}};
  const std::vector<std::string> commands[] = {
      {"segment", input.string()}, {"segment", "--classic", input.string()}, {"lookup", "今天"}};
  for (const Case& c : cases) {
    for (const auto& command : commands) {
      SCOPED_TRACE(c.dic.string() + " " + command[0] + " " + command[1]);
      std::vector<std::string> args = command;
      // Options go after the subcommand, hence begin() + 1: {"segment", "--classic", input}
      // becomes segment --dic DIC --classic input. It is done on a copy because each command is
      // used again with the next dictionary.
      args.insert(args.begin() + 1, {"--dic", c.dic.string()});
      const ProcessResult r = runTavrin(args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(lineCount(r.err), 1u) << r.err;
      EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
  }
}

TEST(CommandLineErrors, UnreadableInputIsReportedAndTheOthersAreDone) {
  TempDir dir;
  const std::string a = dir.write("a.txt", "今天天气很好\n").string();
  const std::string b = dir.write("b.txt", "中国\n").string();
  const std::string missing = (dir.path() / "missing.txt").string();
  const std::string folder = dir.path().string();
  // The two bad inputs stand between the good ones, so the output of b shows that reading went on
  // past both failures.
  const ProcessResult r =
      runTavrin({"segment", "--dic", fixtureDic().string(), a, missing, folder, b});
  EXPECT_EQ(r.status, 1);
  // A run that is cut gives its words and then the run itself; 中国 is a single word and is printed
  // once.
  EXPECT_EQ(r.out, "今天 天气 很好 今天天气很好\n中国\n");
  EXPECT_NE(r.err.find(missing + ": No such file or directory"), std::string::npos) << r.err;
  // The folder is the one that holds a.txt and b.txt. It must be reported and not searched, or
  // their lines would come out a second time.
  EXPECT_NE(r.err.find(folder + ": Is a directory"), std::string::npos) << r.err;
  EXPECT_EQ(lineCount(r.err), 2u) << r.err;
}

// Whole mode and --classic as line mode: an input that cannot be read gives no document; what can
// be read is still one.
TEST(CommandLineErrors, WholeModeGivesNoDocumentForUnreadableInput) {
  TempDir dir;
  const std::string b = dir.write("b.txt", "中国\n").string();
  const std::string missing = (dir.path() / "missing.txt").string();
  const std::string dic = fixtureDic().string();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // An empty expected output means not even a blank line for the missing file. The last two cases
  // put it before and after a good input, since its place must not matter.
  const Case cases[] = {
      {{"segment", "--dic", dic, "--whole", missing}, ""},
      {{"segment", "--dic", dic, "--classic", missing}, ""},
      {{"tokenize", "--dic", dic, "--whole", missing}, ""},
      {{"segment", "--dic", dic, "--whole", missing, b}, "中国\n"},
      {{"segment", "--dic", dic, "--whole", b, missing}, "中国\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[3] + " " + c.args[4]);
    const ProcessResult r = runTavrin(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    // Compared whole, not searched, so a second message or a warning beside this one fails the
    // test.
    EXPECT_EQ(r.err, "tavrin: " + missing + ": No such file or directory\n");
  }
}

// Text saved as "Unicode" (UTF-16 with its byte order mark) or as UTF-32 would be junk read as
// UTF-8 or GBK: it is refused by name, with what to do, and the other inputs are done.
TEST(CommandLineErrors, WideUnicodeInputIsRefusedByName) {
  TempDir dir;
  const std::string b = dir.write("b.txt", "中国\n").string();
  struct Case {
    std::string name;
    // The strings below are built with explicit lengths because the encoded text holds zero bytes,
    // at which a plain C string would end.
    std::string bytes;
    // The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so the 32.txt case passes
    // only if the longer mark is preferred.
    std::string said;
  };
  // 今天 and a line end in each encoding, after its mark.
  const Case cases[] = {
      {"le.txt", std::string("\xFF\xFE\xCA\x4E\x29\x59\x0A\x00", 8), "UTF-16LE"},
      {"be.txt", std::string("\xFE\xFF\x4E\xCA\x59\x29\x00\x0A", 8), "UTF-16BE"},
      {"32.txt", std::string("\xFF\xFE\0\0\xCA\x4E\0\0\x29\x59\0\0", 12), "UTF-32LE"},
  };
  const std::string dic = fixtureDic().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string file = dir.write(c.name, c.bytes).string();
    // The name given to iconv drops the byte order: the first six characters of "UTF-16LE" are
    // "UTF-16", under which iconv takes the order from the mark itself.
    const std::string refusal = "tavrin: " + file + ": the text is " + c.said +
                                " (it opens with that byte order mark), but tavrin reads UTF-8 "
                                "or GBK; convert it first, e.g. with iconv -f " +
                                c.said.substr(0, 6) + " -t UTF-8\n";
    // One mode that works by lines and one that takes an input as a whole, as both must refuse the
    // file and still go on to b.
    const std::pair<const char*, std::string> modes[] = {
        {"--json", "{\"words\":[],\"runs\":[\"中国\"]}\n"}, {"--whole", "中国\n"}};
    for (const auto& [mode, out] : modes) {
      const ProcessResult r = runTavrin({"segment", "--dic", dic, mode, file, b});
      EXPECT_EQ(r.status, 1) << mode;
      EXPECT_EQ(r.out, out) << mode;
      EXPECT_EQ(r.err, refusal) << mode;
    }
    // Piped text has no path, so the message must say "standard input" instead, and with no other
    // input the output stays empty.
    const ProcessResult piped = runTavrinWithInput({"tokenize", "--dic", dic}, c.bytes);
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, "");
    EXPECT_NE(piped.err.find("tavrin: standard input: the text is " + c.said), std::string::npos)
        << piped.err;
  }
  // A word list too: nothing is written.
  const std::string list = dir.write("words.txt", cases[0].bytes).string();
  const ProcessResult build = runTavrin({"build-dic", list, (dir.path() / "dic").string()});
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.err.find("the text is UTF-16LE"), std::string::npos) << build.err;
  // The refusal must come before the target folder is made, so a failed build leaves nothing that
  // could be taken for a dictionary.
  EXPECT_FALSE(fs::exists(dir.path() / "dic"));
}

// -j counts threads: below 1 the message says so, not CLI11's range of a double.
TEST(CommandLineErrors, ThreadCountBelowOneIsNamed) {
  // 4294967296 is 2^32, which becomes 0 if cut to 32 bits, so it has to be refused before any such
  // narrowing. "-1" must be read as the value of -j and not as an option.
  for (const char* jobs : {"0", "-1", "two", "4294967296"}) {
    SCOPED_TRACE(jobs);
    const ProcessResult r = runTavrin({"segment", "--dic", fixtureDic().string(), "-j", jobs});
    EXPECT_EQ(r.status, 2);
    // rfind with position 0 can only match at the start, so this is a prefix test; the usage text
    // may follow the message.
    EXPECT_EQ(
        r.err.rfind("tavrin: --jobs: -j must be a whole number of threads, at least 1 (not \"" +
                        std::string(jobs) + "\")\n",
                    0),
        0u)
        << r.err;
  }
}

TEST(CommandLineErrors, BadBytesBecomeReplacementCharactersWithOneWarning) {
  // U+FFFD separates runs like a space does; segmenting goes on after the bad lines.
  struct Case {
    std::string encoding;
    std::string bad;
    std::string clean;
  };
  // Each clean text has a space where the bad one has invalid bytes. In "\xc3\n" and "\xa1\n" a
  // lead byte stands right before the line end and must not swallow it, or two lines would become
  // one. The UTF-8 case also ends in the middle of a character.
  const Case cases[] = {
      {"utf-8", "今天\xff天气很好\n\xc3\n中国\n北京\xe5\x8c", "今天 天气很好\n \n中国\n北京 "},
      {"gbk", "\xbd\xf1\xcc\xec\x81\x7f\xcc\xec\xc6\xf8\n\xa1\n\xd6\xd0\xb9\xfa",
       "\xbd\xf1\xcc\xec \xcc\xec\xc6\xf8\n \n\xd6\xd0\xb9\xfa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::vector<std::string> args{"segment", "--dic", fixtureDic().string(), "--encoding",
                                        c.encoding};
    const ProcessResult bad = runTavrinWithInput(args, c.bad);
    const ProcessResult clean = runTavrinWithInput(args, c.clean);
    EXPECT_EQ(bad.status, 0);
    // No warning here proves that the text used for comparison is itself valid.
    EXPECT_EQ(clean.err, "");
    EXPECT_EQ(bad.out, clean.out);
    EXPECT_EQ(lineCount(bad.err), 1u) << bad.err;
    const std::string count = c.encoding == "utf-8" ? "3 lines" : "2 lines";
    EXPECT_NE(bad.err.find("warning: " + count), std::string::npos) << bad.err;
  }
}

TEST(CommandLineErrors, OutputThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  const fs::path input = dir.write("in.txt", "今天天气很好\n");
  const std::string dic = fixtureDic().string();
  const std::vector<std::string> cases[] = {
      {"segment", "--dic", dic, input.string()},
      {"segment", "--dic", dic, "--classic", input.string()},
      {"lookup", "--dic", dic, "今天"},
      {"lookup", "--dic", dic, "今天", "qqqq"},
      {"--version"},
      {"--help"},
      {"segment", "--help"},
      {"lookup", "--help"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + " " + args.back());
    // On Linux every write to /dev/full fails with ENOSPC, the source of "No space left on device"
    // in the expected message.
    const ProcessResult r = runTavrin(args, {}, "/dev/full");
    // lookup's status 1 means a word not found, so a write failure has a status of its own there.
    const bool lookup = args[0] == "lookup" && args.back() != "--help";
    // Help for lookup answers no query, so it fails with 1 like the other commands.
    EXPECT_EQ(r.status, lookup ? 3 : 1);
    EXPECT_TRUE(
        r.err.ends_with("tavrin: cannot write to standard output: No space left on device\n"))
        << r.err;
  }
}

TEST(CommandLineErrors, UsageErrorsGiveTheUsageAndStatusTwo) {
  // A dictionary that cannot be loaded gives status 2 as well, so the cases that name one use a
  // good one, and the check for "Usage:" tells the two errors apart.
  const std::string dic = fixtureDic().string();
  const std::vector<std::string> cases[] = {
      {},
      {"frobnicate"},
      {"segment", "--frobnicate"},
      {"segment", "--dic", dic, "-j", "0"},
      {"segment", "--dic", dic, "--encoding", "latin-9000"},
      {"segment", "--dic", dic, "--classic", "--json"},
      {"lookup", "--dic", dic},
      {"build-dic"},
      {"build-dic", "words.txt"},
  };
  for (const auto& args : cases) {
    // The first case has no arguments, and back() on an empty vector is undefined.
    SCOPED_TRACE(args.empty() ? "(nothing)" : args.back());
    const ProcessResult r = runTavrin(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Usage:"), std::string::npos) << r.err;
  }
}

TEST(CommandLineErrors, UnknownSubcommandIsNamed) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"frobnicate"}, {"tokenise", "--help"}, {"--version", "frob"}}) {
    SCOPED_TRACE(args[0]);
    // The unknown word comes second only after --version. Neither that flag nor a --help after a
    // misspelt subcommand may hide the error.
    const std::string word = args[0] == "--version" ? args[1] : args[0];
    const ProcessResult r = runTavrin(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with(
        "tavrin: unknown subcommand '" + word +
        "'; the subcommands are segment, tokenize, build-dic, lookup, index, keywords\n"))
        << r.err;
  }
}

TEST(CommandLineErrors, HelpAndVersionSucceed) {
  const ProcessResult help = runTavrin({"--help"});
  EXPECT_EQ(help.status, 0);
  // One line per subcommand; the details and exit statuses are in each one's own --help.
  for (const char* command : {"segment", "tokenize", "build-dic", "lookup", "index"}) {
    // The newline, two spaces and trailing space match only an entry of the subcommand list, not a
    // mention of the name within a sentence.
    const std::size_t at = help.out.find(std::string("\n  ") + command + " ");
    ASSERT_NE(at, std::string::npos) << help.out;
    // The search starts after the newline already found, or it would find that one again. The
    // difference is the line's length plus one, so a line may have at most 98 bytes.
    EXPECT_LT(help.out.find('\n', at + 1) - at, 100u) << command;
  }
  EXPECT_NE(help.out.find("Exit status"), std::string::npos) << help.out;
  for (const char* command : {"segment", "tokenize", "build-dic", "lookup", "index"}) {
    const ProcessResult own = runTavrin({command, "--help"});
    EXPECT_EQ(own.status, 0);
    EXPECT_NE(own.out.find("Exit status"), std::string::npos) << own.out;
  }
  EXPECT_NE(runTavrin({"lookup", "--help"}).out.find("3 when the output cannot be written"),
            std::string::npos);
  const ProcessResult segmentHelp = runTavrin({"segment", "--help"});
  EXPECT_EQ(segmentHelp.status, 0);
  EXPECT_NE(segmentHelp.out.find("--encoding"), std::string::npos) << segmentHelp.out;

  for (const char* flag : {"--version", "-V"}) {
    SCOPED_TRACE(flag);
    const ProcessResult version = runTavrin({flag});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("tavrin ") + TAVRIN_VERSION + "\n");
  }
}

}  // namespace
}  // namespace tavrin::test
