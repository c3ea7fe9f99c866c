// The word store against the word lists it is made from: every listed word is found, with its
// frequency, weight and a number of its own, and no other text is, whether the text is random,
// a prefix of a word or a word with more after it; the store of a changed dictionary; and the
// store file, sound and damaged.
#include "dictionary/word_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dic_folder.h"
#include "dictionary/builder.h"
#include "dictionary/files.h"
#include "dictionary/folder_word_store.h"
#include "dictionary/paths.h"
#include "dictionary/word_list.h"
#include "dictionary/word_store_file.h"
#include "dictionary/word_store_lists.h"
#include "tavrin/tavrin.h"
#include "test_text.h"
#include "text/normalise.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// The texts of a list's words, folded as the store keeps them: the oracle of what it holds.
std::unordered_set<std::u16string> listedTexts(const std::string& bytes, Encoding encoding) {
  std::unordered_set<std::u16string> texts;
  std::u16string folded;
  readWordList(bytes, encoding,
               {.onLine =
                    [&](uint32_t, std::u16string_view line) {
                      foldWordText(parseWordListLine(line).word, folded);
                      if (!folded.empty()) texts.insert(folded);
                    },
                .onInvalidLine = [](uint32_t) {}});
  return texts;
}

// Every word of `texts` found at position 0 of its own text with its number, and the hits at
// every position of `text` exactly the listed words that start there.
void expectHitsAreListedWords(const WordStore& store,
                              const std::unordered_set<std::u16string>& texts,
                              std::u16string_view text, std::size_t maxLength) {
  std::vector<WordHit> hits(maxLength);
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::size_t n = store.wordsAt(text, at, maxLength, hits.data());
    std::vector<uint32_t> found;
    for (std::size_t k = 0; k < n; ++k) found.push_back(hits[k].length);
    std::vector<uint32_t> expected;
    for (std::size_t len = 1; len <= maxLength && at + len <= text.size(); ++len) {
      if (texts.contains(std::u16string(text.substr(at, len)))) {
        expected.push_back(static_cast<uint32_t>(len));
      }
    }
    ASSERT_EQ(found, expected) << test::u8(text.substr(at));
  }
}

class ShippedWordStore : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path dic = defaultDicDir();
    table_ = new DictionaryTable;
    LoadReport report = loadDictionary(*table_, dic);
    store_ = loadFolderWordStore(report.wordStore, report.warnings);
    baseBytes_ = new std::string(readFileBytes(dic / kBaseWordsName));
    listBytes_ = new std::string(readFileBytes(dic / "dic.txt"));
    texts_ = new std::unordered_set<std::u16string>(listedTexts(*baseBytes_, Encoding::Utf8));
    for (const std::u16string& t : listedTexts(*listBytes_, Encoding::Gbk)) texts_->insert(t);
  }
  static void TearDownTestSuite() {
    delete table_;
    delete baseBytes_;
    delete listBytes_;
    delete texts_;
    store_.reset();
  }
  static DictionaryTable* table_;
  static std::shared_ptr<const WordStore> store_;
  static std::string* baseBytes_;
  static std::string* listBytes_;
  static std::unordered_set<std::u16string>* texts_;
};
DictionaryTable* ShippedWordStore::table_ = nullptr;
std::shared_ptr<const WordStore> ShippedWordStore::store_;
std::string* ShippedWordStore::baseBytes_ = nullptr;
std::string* ShippedWordStore::listBytes_ = nullptr;
std::unordered_set<std::u16string>* ShippedWordStore::texts_ = nullptr;

TEST_F(ShippedWordStore, FindsEveryListedWordWithTheTablesFrequency) {
  ASSERT_NE(store_, nullptr);
  EXPECT_EQ(store_->size(), texts_->size());
  EXPECT_EQ(store_->frequencyTotal(), table_->frequencyTotal);
  // The words that share bucket and key with an earlier word have that word's frequency in the
  // table, their own in the store.
  DictionaryTable rebuilt;
  DictionaryBuilder builder(rebuilt);
  builder.addWordList(*baseBytes_, Encoding::Utf8);
  std::unordered_set<std::u16string> collided;
  for (const KeyCollision& c : builder.report().collisions) collided.insert(c.word);
  std::unordered_set<uint32_t> numbers;
  std::vector<WordHit> hits(store_->longestWord());
  std::u16string classic;
  for (const std::u16string& text : *texts_) {
    SCOPED_TRACE(test::u8(text));
    const std::optional<uint32_t> number = store_->find(text);
    ASSERT_TRUE(number.has_value());
    EXPECT_TRUE(numbers.insert(*number).second) << "a second word with number " << *number;
    const std::size_t n = store_->wordsAt(text, 0, text.size(), hits.data());
    ASSERT_GT(n, 0u);
    EXPECT_EQ(hits[n - 1].length, text.size());
    EXPECT_EQ(hits[n - 1].number, *number);
    EXPECT_EQ(hits[n - 1].weight, store_->weightOf(*number));
    // The table tells it apart where the two foldings agree and no other word shares its key.
    normaliseInto(text, classic);
    if (classic != text || collided.contains(text)) continue;
    const int32_t node = table_->findNode(text, wordTag);
    ASSERT_GT(node, 0);
    EXPECT_EQ(store_->frequencyOf(*number), table_->frequencyOf(node));
    EXPECT_EQ(hits[n - 1].weight, table_->weights.ofNode(*table_, node));
  }
}

TEST_F(ShippedWordStore, FindsNoOtherText) {
  // The commonest characters of the words, and texts made of them from a fixed seed.
  std::unordered_map<char16_t, uint32_t> counts;
  for (const std::u16string& t : *texts_) {
    for (const char16_t u : t) ++counts[u];
  }
  std::vector<std::pair<uint32_t, char16_t>> common;
  for (const auto& [u, c] : counts) common.emplace_back(c, u);
  std::sort(common.rbegin(), common.rend());
  common.resize(300);
  std::mt19937 random(20270104);
  std::uniform_int_distribution<std::size_t> pick(0, common.size() - 1);
  std::uniform_int_distribution<std::size_t> length(1, 8);
  for (int i = 0; i < 20000; ++i) {
    std::u16string text;
    for (std::size_t k = length(random); k > 0; --k) text.push_back(common[pick(random)].second);
    EXPECT_EQ(store_->contains(text), texts_->contains(text)) << test::u8(text);
  }
  // Repeated characters (的的的的的的), and every prefix and a one-character extension of every
  // word.
  for (const auto& [count, u] : common) {
    for (std::size_t n = 2; n <= 8; ++n) {
      const std::u16string text(n, u);
      EXPECT_EQ(store_->contains(text), texts_->contains(text)) << test::u8(text);
    }
  }
  for (const std::u16string& t : *texts_) {
    for (std::size_t len = 1; len < t.size(); ++len) {
      const std::u16string prefix = t.substr(0, len);
      ASSERT_EQ(store_->contains(prefix), texts_->contains(prefix)) << test::u8(prefix);
    }
    const std::u16string longer = t + common[t.size() % common.size()].second;
    ASSERT_EQ(store_->contains(longer), texts_->contains(longer)) << test::u8(longer);
  }
  // Words one after another, and random text: at each position the listed words that start there.
  std::vector<std::u16string> sample(texts_->begin(), texts_->end());
  std::sort(sample.begin(), sample.end());
  std::uniform_int_distribution<std::size_t> word(0, sample.size() - 1);
  std::u16string text;
  for (int i = 0; i < 3000; ++i) {
    text += sample[word(random)];
    if (i % 7 == 0) text.push_back(common[pick(random)].second);
  }
  expectHitsAreListedWords(*store_, *texts_, text, 13);
}

TEST(WordStore, HoldsWordsOfEveryScript) {
  std::vector<StoreWord> words;
  std::u16string folded;
  for (std::u16string_view w : {u"T恤", u"B超", u"阿Q", u"C++", u"AT&T", u"iPhone手机", u"한국어",
                                u"ＴＶ台", u"  中国  "}) {
    foldWordText(w, folded);
    words.push_back({folded, 5});
  }
  const WordStore store = WordStore::fromWords(words, 100);
  struct Case {
    std::u16string_view text;
    bool found;
  };
  const Case cases[] = {
      {u"t恤", true},  {u"b超", true},        {u"阿q", true},     {u"c++", true},
      {u"at&t", true}, {u"iphone手机", true}, {u"한국어", true},  {u"tv台", true},
      {u"中国", true}, {u"iphone", false},    {u"서울어", false}, {u"t", false},
      {u"c+", false},  {u"中国 ", false},     {u"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(store.contains(c.text), c.found) << test::u8(c.text);
  }
  EXPECT_EQ(store.weightOf(*store.find(u"c++")), std::log(5.0) - std::log(100.0));
}

TEST(WordStore, ChangedStoresShareTheBaseAndKeepItsNumbers) {
  const WordStore base =
      WordStore::fromWords({{u"中国", 50}, {u"中国人", 20}, {u"人民", 30}, {u"银行", 40}}, 1000);
  const uint32_t china = *base.find(u"中国");
  const WordStore more = base.withWords(
      {{u"中国人民", 7}, {u"银行", 99}, {u"中", std::nullopt}, {u"人民", std::nullopt}}, 10, 1100);
  const WordStore fewer = more.withoutWords({u"中国人", u"中", u"不在"});
  struct Case {
    const WordStore* store;
    std::u16string_view text;
    std::optional<uint32_t> frequency;  // none: not held
  };
  const Case cases[] = {
      {&base, u"中国人民", std::nullopt},
      {&base, u"银行", 40},
      {&more, u"中国人民", 7},
      {&more, u"银行", 99},
      {&more, u"中", 10},
      {&more, u"人民", 30},
      {&fewer, u"中国人", std::nullopt},
      {&fewer, u"中", std::nullopt},
      {&fewer, u"中国人民", 7},
      {&fewer, u"中国", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test::u8(c.text));
    const std::optional<uint32_t> number = c.store->find(c.text);
    ASSERT_EQ(number.has_value(), c.frequency.has_value());
    if (number) {
      EXPECT_EQ(c.store->frequencyOf(*number), *c.frequency);
    }
  }
  EXPECT_EQ(*more.find(u"中国"), china);
  EXPECT_EQ(*fewer.find(u"中国"), china);
  EXPECT_EQ(more.frequencyTotal(), 1100u);
  EXPECT_TRUE(base.plain());
  // The walk merges base and added words by length and leaves removed ones out.
  WordHit hits[8];
  const std::u16string_view run = u"中国人民银行";
  const std::size_t n = fewer.wordsAt(run, 0, 8, hits);
  // 中 and 中国人 removed; 中国 of the base, 中国人民 added.
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(hits[0].length, 2u);
  EXPECT_EQ(hits[0].number, china);
  EXPECT_EQ(hits[1].length, 4u);
  EXPECT_EQ(hits[1].number, *fewer.find(u"中国人民"));
  EXPECT_EQ(more.wordsAt(run, 0, 8, hits), 4u);
}

// The texts of a store file: "中国", "中国人", "人民", each with its frequency.
WordStore smallStore() {
  return WordStore::fromWords({{u"中国", 50}, {u"中国人", 20}, {u"人民", 30}}, 1000);
}

constexpr std::size_t kHeader = 64;
constexpr std::size_t kCells = kHeader + 0x10000 * 2;  // offset of cell 0

void putUint64(std::string& bytes, std::size_t offset, uint64_t value) {
  for (int k = 0; k < 8; ++k) bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

TEST(WordStoreFile, ReadsBackWhatItWrote) {
  test::TempDir dir;
  const fs::path file = dir.path() / "words.dat";
  const WordStoreIdentity identity{{}, 42};
  ASSERT_TRUE(writeWordStoreFile(smallStore(), file, identity));
  const WordStoreRead read = readWordStoreFile(file, identity);
  ASSERT_TRUE(read.store.has_value()) << read.fault;
  for (std::u16string_view w : {u"中国", u"中国人", u"人民"}) {
    EXPECT_TRUE(read.store->contains(w)) << test::u8(w);
  }
  EXPECT_FALSE(read.store->contains(u"中"));
  EXPECT_EQ(read.store->frequencyOf(*read.store->find(u"人民")), 30u);
  EXPECT_EQ(read.store->frequencyTotal(), 1000u);
  // Made for other files: not used, and no fault.
  const WordStoreRead other = readWordStoreFile(file, {{}, 43});
  EXPECT_FALSE(other.store.has_value());
  EXPECT_TRUE(other.otherFiles);
  EXPECT_TRUE(other.fault.empty());
}

TEST(WordStoreFile, RefusesDamageByName) {
  test::TempDir dir;
  const fs::path file = dir.path() / "words.dat";
  const WordStoreIdentity identity{{}, 42};
  ASSERT_TRUE(writeWordStoreFile(smallStore(), file, identity));
  const std::string sound = test::readBytes(file);
  const WordStore store = smallStore();
  const std::size_t cellCount = store.baseTrie().cells().size();
  // Cell 1 onwards; the root's first child is the cell of the commonest character's code.
  const auto cellAt = [&](std::size_t cell, std::size_t field) {
    return kCells + cell * 12 + field * 4;
  };
  const int32_t rootBase = store.baseTrie().cells()[0].base;
  const std::size_t child = static_cast<std::size_t>(rootBase) + 1;  // code 1: a child of the root
  struct Damage {
    const char* name;
    std::function<void(std::string&)> damage;
    const char* fault;
  };
  const Damage damages[] = {
      {"cut short", [](std::string& b) { b.resize(10); }, "shorter than the 64-byte header"},
      {"no mark", [](std::string& b) { b[0] = 'X'; }, "not a word store"},
      {"cells beyond the file", [](std::string& b) { putUint64(b, 32, uint64_t{1} << 40); },
       "cells, which"},
      {"words beyond the file", [](std::string& b) { putUint64(b, 40, uint64_t{1} << 40); },
       "words, which"},
      {"longer than its counts", [](std::string& b) { b.append(8, '\0'); },
       "where its counts make"},
      {"shorter than its counts", [](std::string& b) { b.resize(b.size() - 8); },
       "where its counts make"},
      {"children beyond the cells",
       [&](std::string& b) { test::putInt32(b, cellAt(child, 0), 1 << 30); }, "outside the"},
      {"a parent beyond the cells",
       [&](std::string& b) { test::putInt32(b, cellAt(child, 1), 1 << 30); }, "names parent"},
      {"a word beyond the words",
       [&](std::string& b) { test::putInt32(b, cellAt(child, 2), 1000); }, "beyond the 3 words"},
      {"a code for two units",
       [](std::string& b) {
         b[kHeader + 2 * u'a'] = 1;  // 'a' gets code 1, which a character of the words has
       },
       "names two code units"},
      {"a word in two cells",
       [&](std::string& b) {
         // Every cell that holds no word takes word 0, which one cell holds already.
         for (std::size_t c = 1; c < cellCount; ++c) {
           if (store.baseTrie().cells()[c].check >= 0 && store.baseTrie().cells()[c].word < 0) {
             test::putInt32(b, cellAt(c, 2), 0);
           }
         }
       },
       "ends in two cells"},
      {"a word in the root", [&](std::string& b) { test::putInt32(b, cellAt(0, 2), 0); },
       "the root holds word 0"},
      {"a longest word past the cells", [](std::string& b) { putUint64(b, 56, uint64_t{1} << 40); },
       "longer than any walk"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::string bytes = sound;
    d.damage(bytes);
    test::writeBytes(file, bytes);
    const WordStoreRead read = readWordStoreFile(file, identity);
    EXPECT_FALSE(read.store.has_value());
    EXPECT_TRUE(read.fault.starts_with(file.string() + ": ")) << read.fault;
    EXPECT_NE(read.fault.find(d.fault), std::string::npos) << read.fault;
  }
}

// A folder whose words.dat is damaged, or stale after an edit of dic.txt, loads the store from
// the texts and stores it anew.
TEST(FolderWordStore, RebuildsFromTheTexts) {
  test::TempDir dir;
  const fs::path dic = dir.path() / "dic";
  buildDictionary("中国 50\n中国人 20\n人民 30\n", dic);
  test::writeBytes(dic / "dic.txt", "雪王奶茶 3\n");
  struct Case {
    const char* name;
    std::function<void()> change;
    bool warned;
  };
  const Case cases[] = {
      {"sound", [] {}, false},
      {"damaged", [&] { test::writeBytes(dic / "words.dat", "TVWS and then nothing sound"); },
       true},
      {"stale", [&] { test::writeBytes(dic / "dic.txt", "雪王奶茶 3\n曲哲涵\n"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    DictionaryTable table;
    LoadReport report = loadDictionary(table, dic);
    const std::shared_ptr<const WordStore> store =
        loadFolderWordStore(report.wordStore, report.warnings);
    ASSERT_NE(store, nullptr);
    const bool warned = std::any_of(
        report.warnings.begin(), report.warnings.end(),
        [&](const std::string& w) { return w.starts_with((dic / "words.dat").string() + ": "); });
    EXPECT_EQ(warned, c.warned);
    for (std::u16string_view w : {u"中国", u"人民", u"雪王奶茶"}) {
      EXPECT_TRUE(store->contains(w)) << test::u8(w);
    }
    EXPECT_FALSE(store->contains(u"中国人民"));
    // Stored again: the next load reads it without a warning.
    const WordStoreRead again = readWordStoreFile(dic / "words.dat", {});
    EXPECT_TRUE(again.fault.empty()) << again.fault;
  }
}

}  // namespace
}  // namespace tavrin
