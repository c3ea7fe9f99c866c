// Dictionary::contains answers whether a word list holds the word: texts whose hashes match a
// word's are not found, words that mix scripts are, and a folder without the words' texts falls
// back on the table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tavrin/tavrin.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

struct LookupCase {
  std::string word;
  bool found;
};

TEST(WordLookup, FindsWhatAListHoldsAndNothingElse) {
  const Dictionary shipped = Dictionary::load(TAVRIN_DIC_DIR);
  const std::vector<UserWord> user = {{"iPhone手机", std::nullopt, ""}, {"雪王奶茶", 3, "nz"}};
  const Dictionary withUser = shipped.withWords(user);
  const std::vector<std::string> removed = {"中国", "雪王奶茶"};
  const Dictionary without = withUser.withoutWords(removed);
  const LookupCase cases[] = {
      {"的的的的的的", false}, {"书签有", false},
      {"中国", true},          {"中國", true},
      {"T恤", true},           {"t恤", true},
      {"B超", true},           {"阿Q", true},
      {"C++", true},           {"AT&T", true},
      {"  中国  ", true},      {"ｃ＋＋", true},
      {"iphone手机", false},   {"中国人民银行发布", false},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(shipped.contains(c.word), c.found) << c.word;
  }
  const LookupCase changed[] = {
      {"iPhone手机", true},
      {"IPHONE手机", true},
      {"iphone", false},
      {"雪王奶茶", true},
  };
  for (const LookupCase& c : changed) EXPECT_EQ(withUser.contains(c.word), c.found) << c.word;
  EXPECT_EQ(withUser.frequency("雪王奶茶"), 3u);
  EXPECT_FALSE(without.contains("中国"));
  EXPECT_FALSE(without.contains("雪王奶茶"));
  EXPECT_TRUE(without.contains("iphone手机"));
  EXPECT_TRUE(without.contains("中国人民银行"));
}

TEST(WordLookup, AFolderWithoutTheWordsTextsAsksTheTable) {
  const test::TempDir dir;
  for (const char* file : {"m.dat", "key.dat", "freq.dat", "dic.txt"}) {
    std::filesystem::copy_file(std::filesystem::path(TAVRIN_DIC_DIR) / file, dir.path() / file);
  }
  const Dictionary tableOnly = Dictionary::load(dir.path());
  EXPECT_TRUE(tableOnly.contains("中国"));
  EXPECT_TRUE(tableOnly.contains("T恤"));
  // The text that shares a word's bucket and key is found again.
  EXPECT_TRUE(tableOnly.contains("的的的的的的"));
}

}  // namespace
}  // namespace tavrin
