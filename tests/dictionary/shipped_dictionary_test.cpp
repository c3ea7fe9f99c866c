// The dictionary folder the build puts beside the executables: the base word list turned into
// m.dat and key.dat, and the committed dic.txt.
#include <gtest/gtest.h>

#include <filesystem>

#include "dic_folder.h"
#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "test_text.h"

namespace tavrin {
namespace {

// Real base words (from data/base_words.txt) and the words of the shipped dic.txt.
constexpr std::u16string_view kBaseWords[] = {u"中国", u"北京", u"计算机", u"分词",
                                              u"天气", u"软件", u"今天",   u"中华人民共和国"};
constexpr std::u16string_view kListWords[] = {u"区块链", u"共享单车", u"网约车", u"云计算",
                                              u"大数据", u"碳中和",   u"元宇宙", u"短视频"};

TEST(ShippedDictionary, LoadsBesideTheExecutables) {
  const std::filesystem::path dic = defaultDicDir();
  EXPECT_EQ(dic, executableDir() / "dic");
  DictionaryTable table;
  const LoadReport report = loadDictionary(table, dic);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_GT(report.baseNodeCount, 340000);
  EXPECT_EQ(report.listWordsAdded, std::size(kListWords));
  for (auto w : kBaseWords) EXPECT_EQ(table.hmx(w, wordTag), 1) << test::u8(w);
  for (auto w : kListWords) EXPECT_EQ(table.hmx(w, wordTag), 1) << test::u8(w);
  for (std::u16string_view w : {u"北京中国", u"的的的的", u"xyzzy"}) {
    EXPECT_EQ(table.hmx(w, wordTag), 0) << test::u8(w);
  }
}

// dic.txt is there to extend the base: none of its words may be in the base already.
TEST(ShippedDictionary, WordListAddsWordsTheBaseLacks) {
  test::TempDir dir;
  for (const char* name : {"m.dat", "key.dat"}) {
    std::filesystem::copy_file(defaultDicDir() / name, dir.path() / name);
  }
  DictionaryTable table;
  loadDictionary(table, dir.path());
  for (auto w : kListWords) EXPECT_EQ(table.hmx(w, wordTag), 0) << test::u8(w);
}

// The executable's folder does not follow the current directory.
TEST(ShippedDictionary, ExecutableFolderIgnoresTheCurrentDirectory) {
  const auto before = executableDir();
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path("/");
  const auto after = executableDir();
  std::filesystem::current_path(previous);
  EXPECT_EQ(before, after);
  EXPECT_TRUE(std::filesystem::exists(before / "dictionary_tests"));
}

}  // namespace
}  // namespace tavrin
