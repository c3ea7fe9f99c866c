// `tavrin build-dic` and `tavrin lookup` run as processes: the build report, and a built dictionary
// answering lookups and segmenting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "cli/tavrin_process.h"
#include "scoped_environment.h"

namespace tavrin::test {
namespace {

namespace fs = std::filesystem;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(BuildDicCommandLine, ReportsEveryKindOfLineAndRoundTripsWithLookup) {
  TempDir dir;
  // A byte order mark, CR LF, blank and space-only lines, a repeat (also after trimming), a word
  // that shares bucket and key with an earlier one, a line that is not UTF-8, and a last line
  // without a line end.
  const fs::path words =
      dir.write("words.txt",
                "\xEF\xBB\xBF中国\r\n人民\n\n   \n中国\n 人民 \n乎乎住\n低乏乎\nbad\xff\n北京大学");
  const fs::path out = dir.path() / "new" / "dic";
  const ProcessResult built = runTavrin({"build-dic", words.string(), out.string()});
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(contains(built.out, "words added: 4")) << built.out;
  EXPECT_TRUE(contains(built.out, "blank: 2")) << built.out;
  EXPECT_TRUE(contains(built.out, "repeated: 2")) << built.out;
  EXPECT_TRUE(contains(built.out, "not valid UTF-8: 1 (line 9)")) << built.out;
  EXPECT_TRUE(contains(built.out, "earlier different word (a lookup of either finds both): 1"))
      << built.out;
  EXPECT_TRUE(contains(built.out, "低乏乎 = 乎乎住")) << built.out;
  EXPECT_TRUE(contains(built.out, "did not fit (the node table is full): 0")) << built.out;
  EXPECT_TRUE(contains(built.err, "1 line of " + words.string())) << built.err;
  // The layouts and the 16-byte stamp that ties the pair together.
  EXPECT_EQ(fs::file_size(out / "m.dat"), 3600000u + 16);
  EXPECT_EQ(fs::file_size(out / "key.dat"), 3200005u + 16);
  EXPECT_EQ(fs::file_size(out / "dic.txt"), 0u);

  const ProcessResult found =
      runTavrin({"lookup", "--dic", out.string(), "中国", "人民", "北京大学", "低乏乎"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "中国\tfound\n人民\tfound\n北京大学\tfound\n低乏乎\tfound\n");

  const ProcessResult missing = runTavrin({"lookup", "--dic", out.string(), "中国", "北京"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "中国\tfound\n北京\tnot found\n");

  const ProcessResult segmented =
      runTavrinWithInput({"segment", "--dic", out.string()}, "中国人民北京大学");
  EXPECT_EQ(segmented.out, "中国 人民 北京大学 中国人民北京大学\n");
}

// jieba's own dict.txt format: the words are found, not `中国 1234 ns`.
TEST(BuildDicCommandLine, ReadsJiebaDictionaryLines) {
  TempDir dir;
  const fs::path words = dir.write(
      "dict.txt", "AT&T 3 nz\n中国 1234 ns\n人民银行 50 nt\n雪王奶茶 3\n人民 n\n北京 3 ns 多\n");
  const fs::path out = dir.path() / "dic";
  const ProcessResult built = runTavrin({"build-dic", words.string(), out.string()});
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(contains(built.out, "words added: 6")) << built.out;
  EXPECT_TRUE(contains(built.out, "each kept whole as one word: 2 (line 5, 6)")) << built.out;
  EXPECT_TRUE(contains(built.err, "2 lines of " + words.string() + " are not")) << built.err;
  const ProcessResult found = runTavrin(
      {"lookup", "--dic", out.string(), "中国", "人民银行", "雪王奶茶", "AT&T", "中国 1234 ns"});
  EXPECT_EQ(found.out,
            "中国\tfound\n人民银行\tfound\n雪王奶茶\tfound\nAT&T\tfound\n中国 1234 "
            "ns\tnot found\n");
}

TEST(BuildDicCommandLine, KeepsAnExistingWordListAndWritesNothingWithoutInput) {
  TempDir dir;
  const fs::path out = dir.path() / "dic";
  fs::create_directories(out);
  dir.write("dic/dic.txt", "user words\n");
  const fs::path words = dir.write("words.txt", "中国\n");
  const ProcessResult built = runTavrin({"build-dic", words.string(), "--dic", out.string()});
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_TRUE(contains(built.out, "kept the existing")) << built.out;
  EXPECT_EQ(readFile(out / "dic.txt"), "user words\n");

  const fs::path other = dir.path() / "other";
  const ProcessResult unreadable =
      runTavrin({"build-dic", (dir.path() / "missing.txt").string(), other.string()});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_TRUE(contains(unreadable.err, "missing.txt: No such file or directory")) << unreadable.err;
  EXPECT_FALSE(fs::exists(other));
}

// A dic.txt that the load could not read is refused at build time, before anything is written.
TEST(BuildDicCommandLine, RefusesAWordListThatCannotBeLoaded) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& file);
    std::string reason;
  };
  const Case cases[] = {
      {"a folder", [](const fs::path& file) { fs::create_directories(file); },
       "a folder, not a word list"},
      // Opening it to check must not wait for a writer.
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
       "a FIFO, not a word list; it must be a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path words = dir.write("words.txt", "中国\n");
    const fs::path out = dir.path() / "dic";
    fs::create_directories(out);
    c.make(out / "dic.txt");
    const ProcessResult built = runTavrin({"build-dic", words.string(), out.string()});
    EXPECT_EQ(built.status, 1);
    EXPECT_EQ(built.err, "tavrin: build-dic: " + (out / "dic.txt").string() + ": " + c.reason +
                             "; nothing was written\n");
    EXPECT_FALSE(fs::exists(out / "m.dat"));
    EXPECT_FALSE(fs::exists(out / "key.dat"));
  }
}

// Segmenting never reads the word store; the first lookup does, and warns then of a damaged
// words.dat, which it builds anew.
TEST(LookupCommandLine, WarnsOfADamagedWordStoreWhenItLooksUp) {
  TempDir dir;
  const fs::path words = dir.write("words.txt", "中国 50\n人民 30\n");
  const fs::path out = dir.path() / "dic";
  ASSERT_EQ(runTavrin({"build-dic", words.string(), out.string()}).status, 0);
  dir.write("dic/words.dat", "TVWS and then nothing sound");
  const ProcessResult segmented =
      runTavrinWithInput({"segment", "--dic", out.string()}, "中国人民");
  EXPECT_EQ(segmented.out, "中国 人民 中国人民\n");
  EXPECT_EQ(segmented.err, "");
  const ProcessResult found = runTavrin({"lookup", "--dic", out.string(), "中国", "人民"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, "中国\tfound\n人民\tfound\n");
  EXPECT_TRUE(found.err.starts_with("tavrin: warning: " + (out / "words.dat").string() + ": "))
      << found.err;
  EXPECT_TRUE(contains(found.err, "the word store is built anew")) << found.err;
  const ProcessResult again = runTavrin({"lookup", "--dic", out.string(), "中国"});
  EXPECT_EQ(again.err, "");
}

TEST(LookupCommandLine, UsesTheDictionaryBesideTheExecutable) {
  // No --dic: the shipped dictionary of the build, found from the executable, not the current
  // folder.
  const ProcessResult r = runTavrin({"lookup", "中国", "人民", "qqqq"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out, "中国\tfound\n人民\tfound\nqqqq\tnot found\n");
}

TEST(LookupCommandLine, TavrinDicNamesTheDictionaryUnlessDicDoes) {
  // The fixture holds 北京 but not 银行; the shipped dictionary holds both.
  const ScopedEnvironment dic("TAVRIN_DIC", fixtureDic().string());
  const ProcessResult fromEnvironment = runTavrin({"lookup", "北京", "银行"});
  EXPECT_EQ(fromEnvironment.out, "北京\tfound\n银行\tnot found\n") << fromEnvironment.err;
  const ProcessResult shipped =
      runTavrin({"lookup", "--dic", (tavrinExe().parent_path() / "dic").string(), "北京", "银行"});
  EXPECT_EQ(shipped.out, "北京\tfound\n银行\tfound\n") << shipped.err;

  const ScopedEnvironment missing("TAVRIN_DIC", "/nonexistent-tavrin-dic");
  const ProcessResult refused = runTavrin({"lookup", "北京"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "tavrin: cannot load the dictionary: /nonexistent-tavrin-dic: the dictionary folder "
            "does not exist\n");
}

}  // namespace
}  // namespace tavrin::test
