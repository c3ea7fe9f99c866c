// Dictionary::contains answers whether a word list holds the word: texts whose hashes match a
// word's are not found, words that mix scripts are, and a folder without the words' texts falls
// back on the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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

std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool warnsOf(const Dictionary& dictionary, const std::filesystem::path& file) {
  const std::vector<std::string>& warnings = dictionary.warnings();
  return std::any_of(warnings.begin(), warnings.end(),
                     [&](const std::string& w) { return w.starts_with(file.string() + ": "); });
}

// A load leaves the word store alone: a damaged words.dat is neither read nor mended until a
// lookup needs the store, which the first lookup of any thread makes once, for the dictionary and
// for those made from it.
TEST(WordLookup, TheStoreIsMadeAtTheFirstLookup) {
  const test::TempDir dir;
  std::filesystem::copy(TAVRIN_DIC_DIR, dir.path(), std::filesystem::copy_options::recursive);
  const std::filesystem::path storeFile = dir.path() / "words.dat";
  const std::string damaged = "TVWS and then nothing sound";
  { std::ofstream(storeFile, std::ios::binary | std::ios::trunc) << damaged; }
  const Dictionary loaded = Dictionary::load(dir.path());
  const std::vector<UserWord> user = {{"雪王奶茶", 3, ""}};
  const Dictionary withUser = loaded.withWords(user);
  EXPECT_FALSE(warnsOf(loaded, storeFile));
  EXPECT_EQ(fileBytes(storeFile), damaged);
  Segmenter segmenter(withUser);
  EXPECT_FALSE(segmenter.tokenize("雪王奶茶很好喝").empty());
  EXPECT_EQ(fileBytes(storeFile), damaged);

  // Many threads ask the changed dictionary at once; its store and the base's are made once.
  std::vector<int> answers(8, -1);
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      threads.emplace_back([&, i] {
        answers[i] = withUser.contains("雪王奶茶") && !withUser.contains("的的的的的的") ? 1 : 0;
      });
    }
  }
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 1),
            static_cast<std::ptrdiff_t>(answers.size()));
  EXPECT_TRUE(warnsOf(withUser, storeFile));
  EXPECT_TRUE(warnsOf(loaded, storeFile));
  EXPECT_FALSE(loaded.contains("雪王奶茶"));
  EXPECT_NE(fileBytes(storeFile), damaged);
  // Stored again, sound: the next load's store reads it without a warning.
  const Dictionary again = Dictionary::load(dir.path());
  EXPECT_TRUE(again.contains("中国"));
  EXPECT_FALSE(warnsOf(again, storeFile));
}

// A run of changes made before any lookup, each dictionary of it dropped but the last: the last
// store takes every change in order, its bases made first.
TEST(WordLookup, ARunOfChangesIsMadeInOrder) {
  Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  std::vector<std::string> added;
  for (int i = 0; i < 40; ++i) {
    added.push_back("雪王奶茶" + std::to_string(i));
    const std::vector<UserWord> words = {{added.back(), 7, ""}};
    dictionary = dictionary.withWords(words);
    if (i % 10 == 9) {
      const std::vector<std::string> removed = {added[i - 1]};
      dictionary = dictionary.withoutWords(removed);
    }
  }
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(dictionary.contains(added[i]), i % 10 != 8) << added[i];
  }
  EXPECT_EQ(dictionary.frequency(added[39]), 7u);
  EXPECT_TRUE(dictionary.contains("中国"));
}

}  // namespace
}  // namespace tavrin
