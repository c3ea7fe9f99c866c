// Words added and removed at run time (Dictionary::withWords, withoutWords, withWordList) over the
// shipped dictionary: each change gives a new dictionary and leaves the old one as it was, a
// million generated words load and are found and segmented whole, segmenters running on an older
// dictionary keep seeing exactly its words while newer ones are made, and a bad list changes
// nothing and says what is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dictionary/hash.h"
#include "dictionary/table.h"
#include "tavrin/tavrin.h"
#include "temp_dir.h"
#include "test_text.h"
#include "text/codec.h"

namespace tavrin {
namespace {

const Dictionary& shipped() {
  static const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  return dictionary;
}

// The shipped folder without the words' texts: its words told apart by the table alone.
const Dictionary& shippedWithoutTexts() {
  static const test::TempDir dir;
  static const Dictionary dictionary = [] {
    for (const char* file : {"m.dat", "key.dat", "freq.dat", "dic.txt"}) {
      std::filesystem::copy_file(std::filesystem::path(TAVRIN_DIC_DIR) / file, dir.path() / file);
    }
    return Dictionary::load(dir.path());
  }();
  return dictionary;
}

// The Word tokens of the text in query mode, joined by spaces.
std::string queryWords(const Dictionary& dictionary, std::string_view text) {
  Segmenter segmenter(dictionary);
  std::string out;
  for (const Token& t : segmenter.tokenize(text, {TokenMode::Query})) {
    if (t.kind != TokenKind::Word) continue;
    if (!out.empty()) out += ' ';
    out += t.text;
  }
  return out;
}

TEST(UserWords, ChangesGiveANewDictionaryAndLeaveTheOldOne) {
  const Dictionary& base = shipped();
  ASSERT_TRUE(base.frequencyTotal() > 0);
  ASSERT_FALSE(base.contains("雪王奶茶"));
  ASSERT_TRUE(base.contains("中国"));
  const uint64_t baseTotal = base.frequencyTotal();
  const uint64_t china = *base.frequency("中国");

  struct Case {
    const char* what;
    std::vector<UserWord> add;
    std::vector<std::string> remove;
    std::vector<std::pair<std::string, std::optional<uint64_t>>> frequencies;  // none: not held
    int64_t totalChange;
    std::string text;   // tokenised in query mode with the new dictionary
    std::string words;  // its Word tokens
  };
  const Case cases[] = {
      {"a new word, without a frequency",
       {{"雪王奶茶", std::nullopt, ""}},
       {},
       {{"雪王奶茶", kDefaultUserWordFrequency}, {"中国", china}},
       int64_t{kDefaultUserWordFrequency},
       "雪王奶茶真好喝",
       "雪王奶茶 好喝"},
      {"a new word with a frequency and a tag",
       {{"雪王奶茶店", 7, "nz"}},
       {},
       {{"雪王奶茶店", 7}},
       7,
       "雪王奶茶店",
       "雪王奶茶店"},
      {"a word already there takes the frequency given",
       {{"中国", 5, ""}},
       {},
       {{"中国", 5}},
       5 - static_cast<int64_t>(china),
       "",
       ""},
      {"a word already there keeps its own without one",
       {{"中国", std::nullopt, ""}},
       {},
       {{"中国", china}},
       0,
       "",
       ""},
      {"a removed word is gone, its frequency with it",
       {},
       {"中国人民银行"},
       {{"中国人民银行", std::nullopt}, {"人民银行", base.frequency("人民银行")}},
       -static_cast<int64_t>(*base.frequency("中国人民银行")),
       "中国人民银行",
       "中国 人民银行"},
      {"removing a word that is not there changes nothing",
       {},
       {"雪王奶茶"},
       {{"雪王奶茶", std::nullopt}},
       0,
       "中国人民银行",
       "中国人民银行"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dictionary changed = base;
    if (!c.add.empty()) changed = changed.withWords(c.add);
    if (!c.remove.empty()) changed = changed.withoutWords(c.remove);
    for (const auto& [word, frequency] : c.frequencies) {
      EXPECT_EQ(changed.contains(word), frequency.has_value()) << word;
      EXPECT_EQ(changed.frequency(word), frequency) << word;
    }
    EXPECT_EQ(static_cast<int64_t>(changed.frequencyTotal() - baseTotal), c.totalChange);
    if (!c.text.empty()) {
      EXPECT_EQ(queryWords(changed, c.text), c.words);
    }
    // The dictionary it came from is as it was.
    EXPECT_FALSE(base.contains("雪王奶茶"));
    EXPECT_EQ(base.frequency("中国"), china);
    EXPECT_EQ(base.frequencyTotal(), baseTotal);
    EXPECT_EQ(queryWords(base, "中国人民银行"), "中国人民银行");
  }
}

TEST(UserWords, AddedWordsAreNormalisedAsTextIs) {
  const Dictionary changed = shipped().withWords(std::vector<UserWord>{{" 臺灣奶茶ABC ", {}, ""}});
  EXPECT_TRUE(changed.contains("台湾奶茶abc"));
  EXPECT_TRUE(changed.contains("臺灣奶茶ABC"));
  // Removing in another form removes the same word.
  EXPECT_FALSE(
      changed.withoutWords(std::vector<std::string>{"台湾奶茶abc"}).contains("臺灣奶茶abc"));
}

// The UTF-8 of one character of the Basic Multilingual Plane.
std::string utf8Of(char32_t c) {
  std::string s;
  s += static_cast<char>(0xE0 | (c >> 12));
  s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  s += static_cast<char>(0x80 | (c & 0x3F));
  return s;
}

// The Han characters of U+4E00..U+9FA5 that both the lookups' normalising and the tokens' folding
// leave as they are, so that a word of them is looked up and given back as it was written.
const std::vector<std::string>& plainHan() {
  static const std::vector<std::string> characters = [] {
    std::vector<std::string> out;
    Segmenter segmenter(Dictionary::empty());
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
      const std::string s = utf8Of(c);
      const Tokens tokens = segmenter.tokenize(s, {TokenMode::Query});
      if (normalise(s) == s && tokens.size() == 1 && tokens[0].text == s) out.push_back(s);
    }
    return out;
  }();
  return characters;
}

// Distinct made-up words of 3 to 6 such characters; a fixed seed, so always the same ones.
std::vector<std::string> generatedWords(std::size_t count, unsigned seed) {
  const std::vector<std::string>& han = plainHan();
  std::mt19937 rng(seed);
  std::unordered_set<std::string> seen;
  std::vector<std::string> words;
  words.reserve(count);
  while (words.size() < count) {
    std::string w;
    for (std::size_t n = 3 + rng() % 4; n > 0; --n) w += han[rng() % han.size()];
    if (seen.insert(w).second) words.push_back(std::move(w));
  }
  return words;
}

// Every third word is given without a frequency.
std::optional<uint64_t> generatedFrequency(std::size_t i) {
  if (i % 3 == 0) return std::nullopt;
  return 1 + i % 50000;
}

std::string wordList(const std::vector<std::string>& words) {
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    list += words[i];
    if (const auto f = generatedFrequency(i))
      list += ' ' + std::to_string(*f) + (i % 2 ? " nz" : "");
    list += '\n';
  }
  return list;
}

// The frequency each word must have once the list is added to the shipped dictionary: the one its
// line gives, and without one the frequency it has as a base word, or the default. The word store
// tells words apart by their texts; a folder without word texts (no words.txt) only by bucket and
// key, so that a word sharing them with a base word or an earlier word of the list is that word.
std::vector<uint64_t> expectedFrequencies(const std::vector<std::string>& words, bool byText) {
  std::unordered_map<uint64_t, uint64_t> byKey;
  std::unordered_map<std::string, uint64_t> textKeys;  // a key of its own for each text
  std::vector<uint64_t> keyOf(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::u16string w = test::u16(words[i]);
    const uint64_t key = byText ? textKeys.emplace(words[i], textKeys.size()).first->second
                                : uint64_t{hashSlot(m2c(w), kBucketCount)} << 32 |
                                      static_cast<uint32_t>(m2d(w) + wordTag);
    keyOf[i] = key;
    const auto given = generatedFrequency(i);
    const auto at = byKey.find(key);
    if (at != byKey.end()) {
      if (given) at->second = *given;
    } else if (const auto base = (byText ? shipped() : shippedWithoutTexts()).frequency(words[i])) {
      byKey[key] = given.value_or(*base);
    } else {
      byKey[key] = given.value_or(kDefaultUserWordFrequency);
    }
  }
  std::vector<uint64_t> expected(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) expected[i] = byKey[keyOf[i]];
  return expected;
}

// Every word is held with its frequency, and segmenting finds it whole: in query mode as the one
// Word token of its text, and by the classic word matcher in a run that holds it twice (a run that
// is the word alone is an item as a run already, so the words would not list it again).
// Segmenting is checked for every `segmentEvery`-th word.
void expectAllFound(const Dictionary& dictionary, const std::vector<std::string>& words,
                    std::size_t segmentEvery = 1, bool byText = true) {
  const std::vector<uint64_t> frequencies = expectedFrequencies(words, byText);
  Segmenter segmenter(dictionary);
  Tokens tokens;
  Items items;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    ASSERT_TRUE(dictionary.contains(w)) << w;
    ASSERT_EQ(dictionary.frequency(w), frequencies[i]) << w;
    if (i % segmentEvery != 0) continue;
    segmenter.tokenize(w, {TokenMode::Query}, tokens);
    ASSERT_EQ(tokens.size(), 1u) << w;
    ASSERT_EQ(tokens[0].text, w);
    ASSERT_EQ(tokens[0].kind, TokenKind::Word) << w;
    if (i % (16 * segmentEvery) == 0) {
      segmenter.segment("2024，" + w + w + "。", items);
      ASSERT_NE(std::find(items.words.begin(), items.words.end(), w), items.words.end()) << w;
    }
  }
}

TEST(UserWords, AMillionGeneratedWordsFromAListLoadAndAreFound) {
  const std::vector<std::string> words = generatedWords(1000000, 20);
  const test::TempDir dir;
  const Dictionary changed = shipped().withWordList(dir.write("words.txt", wordList(words)));
  expectAllFound(changed, words);
  EXPECT_FALSE(shipped().contains(words[0]));
}

// A list of a few megabytes is read in pieces on several threads, cut at its line ends whatever
// they are; one in GBK is read whole: either way every word is there with its frequency.
TEST(UserWords, LongListsLoadWholeWhateverTheirLineEndsAndEncoding) {
  const std::vector<std::string> words = generatedWords(150000, 22);
  const std::string lf = wordList(words);
  std::string crlf;
  std::string cr;
  for (const char c : lf) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"LF", lf},
      {"CR LF, the mark first", "\xEF\xBB\xBF" + crlf},
      {"lone CR, no line end last", cr.substr(0, cr.size() - 1)},
      {"GBK", utf16ToGbk(test::u16(crlf))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GT(c.bytes.size(), std::size_t{2} << 20);
    const test::TempDir dir;
    expectAllFound(shipped().withWordList(dir.write("words.txt", c.bytes)), words, 1000);
  }
}

// Through a folder's dic.txt: the base images hold 52,385 nodes more, and the rest go beside them;
// with the base words, over two million words in all.
TEST(UserWords, AFolderWhoseDicTxtHoldsMoreThanTheImagesLoadsWhole) {
  const std::vector<std::string> words = generatedWords(1700000, 21);
  const test::TempDir dir;
  for (const char* file : {"m.dat", "key.dat", "freq.dat"}) {
    std::filesystem::copy_file(std::filesystem::path(TAVRIN_DIC_DIR) / file, dir.path() / file);
  }
  dir.write("dic.txt", wordList(words));
  const Dictionary loaded = Dictionary::load(dir.path());
  EXPECT_TRUE(loaded.warnings().empty());
  // Without words.txt in the folder: words told apart by the table alone.
  expectAllFound(loaded, words, 4, false);
  EXPECT_TRUE(loaded.contains("中华人民共和国"));
}

// Once every node is in use, the rest of a folder's dic.txt goes beside the chains with the
// frequencies that dic.txt gives line by line: a word's first line adds it (with its frequency or
// the default), and each frequency given again replaces the word's and adds to the total, for a
// word of the chains (a base word, or one of the list that took a node) as for one beside them;
// malformed lines are kept whole and named by their numbers. The same whether the list is read on
// one thread (below 1 MB) or in pieces on several.
TEST(UserWords, ADicTxtPastTheNodesGivesItsFrequenciesLineByLine) {
  for (const std::size_t fillerCount : {std::size_t{60000}, std::size_t{100000}}) {
    SCOPED_TRACE(fillerCount);
    // more than the 52,385 nodes left, the fifth line malformed
    std::vector<std::string> filler = generatedWords(fillerCount, 23);
    filler[4] = "x y z w";
    const test::TempDir dir;
    for (const char* file : {"m.dat", "key.dat", "freq.dat"}) {
      std::filesystem::copy_file(std::filesystem::path(TAVRIN_DIC_DIR) / file, dir.path() / file);
    }
    std::string list;
    for (const std::string& w : filler) list += w + '\n';
    ASSERT_EQ(list.size() < (std::size_t{1} << 20), fillerCount == 60000);
    dir.write("dic.txt", list);
    const Dictionary filled = Dictionary::load(dir.path());
    const std::string& besideWord = filler.back();
    const std::string& chainWord = filler.front();
    ASSERT_EQ(filled.frequency(besideWord), kDefaultUserWordFrequency);

    dir.write("dic.txt", list + "中国 7\n雪王奶茶\n\n冰城甜蜜 5\n雪王奶茶 12\n中国 9\n冰城甜蜜\n" +
                             besideWord + " 33\n雪王奶茶 15\n  \na b c d\n" + chainWord + " 44\n" +
                             besideWord + "\n");
    const Dictionary loaded = Dictionary::load(dir.path());
    const struct {
      std::string word;
      uint64_t frequency;
    } expected[] = {
        {"中国", 9},
        {"雪王奶茶", 15},
        {"冰城甜蜜", 5},
        {besideWord, 33},
        {"a b c d", kDefaultUserWordFrequency},  // kept whole, with a warning
        {"x y z w", kDefaultUserWordFrequency},
        {chainWord, 44},
        {filler[1], kDefaultUserWordFrequency},
    };
    for (const auto& e : expected) {
      SCOPED_TRACE(e.word);
      EXPECT_EQ(loaded.frequency(e.word), e.frequency);
    }
    EXPECT_EQ(loaded.frequencyTotal(), filled.frequencyTotal() + 7 + 9 + kDefaultUserWordFrequency +
                                           12 + 15 + 5 + 33 + kDefaultUserWordFrequency + 44);
    ASSERT_EQ(loaded.warnings().size(), 2u);
    EXPECT_NE(loaded.warnings()[0].find(": line 5 is not `word"), std::string::npos)
        << loaded.warnings()[0];
    EXPECT_NE(
        loaded.warnings()[1].find(": line " + std::to_string(fillerCount + 11) + " is not `word"),
        std::string::npos)
        << loaded.warnings()[1];
  }
}

// Segmenters keep the dictionary they were made with: threads that segment while another thread
// adds words one at a time each see, for the dictionary they took, exactly the words added up to
// it, never some of a later change, and a segmenter made before any change never sees one.
TEST(UserWords, SegmentersWhileWordsAreAddedSeeExactlyTheirDictionarysWords) {
  const std::vector<std::string> added = {"雪王奶茶", "冰城甜蜜", "柠檬鲜橙", "珍珠波霸",
                                          "芋泥啵啵", "杨枝甘露", "满杯百香", "椰果奶绿"};
  std::string text;
  for (const std::string& w : added) {
    ASSERT_FALSE(shipped().contains(w)) << w;
    text += w + "，";
  }
  // Up to dictionary k, the Word tokens of `text` are the first k words, the rest being pieces.
  const auto expectedUpTo = [&](std::size_t k) {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < k; ++i) words.push_back(added[i]);
    return words;
  };

  std::mutex latestMutex;
  std::size_t latestCount = 0;
  Dictionary latest = shipped();
  Segmenter before(shipped());

  std::vector<std::thread> readers;
  std::vector<std::string> faults(4);
  for (std::size_t r = 0; r < faults.size(); ++r) {
    readers.emplace_back([&, r] {
      for (int round = 0; round < 300 && faults[r].empty(); ++round) {
        std::size_t k;
        std::optional<Dictionary> taken;
        {
          const std::lock_guard<std::mutex> lock(latestMutex);
          k = latestCount;
          taken = latest;
        }
        Segmenter segmenter(*taken);
        std::vector<std::string> got;
        for (const Token& t : segmenter.tokenize(text, {TokenMode::Query})) {
          for (const std::string& w : added) {
            if (t.text == w) got.emplace_back(t.text);
          }
        }
        if (got != expectedUpTo(k)) {
          faults[r] = "dictionary " + std::to_string(k) + " gave " + std::to_string(got.size()) +
                      " of the added words";
        }
      }
    });
  }
  Dictionary current = shipped();
  for (std::size_t i = 0; i < added.size(); ++i) {
    current = current.withWords(std::vector<UserWord>{{added[i], std::nullopt, ""}});
    const std::lock_guard<std::mutex> lock(latestMutex);
    latest = current;
    latestCount = i + 1;
  }
  for (auto& t : readers) t.join();
  for (const std::string& fault : faults) EXPECT_EQ(fault, "");

  EXPECT_EQ(queryWords(current, text),
            "雪王奶茶 冰城甜蜜 柠檬鲜橙 珍珠波霸 芋泥啵啵 杨枝甘露 满杯百香 椰果奶绿");
  for (const Token& t : before.tokenize(text, {TokenMode::Query})) {
    for (const std::string& w : added) EXPECT_NE(t.text, w);
  }
}

std::string manyLines(std::size_t count, std::string_view line) {
  std::string out;
  out.reserve(count * line.size());
  for (std::size_t i = 0; i < count; ++i) out += line;
  return out;
}

// A list that cannot be read whole adds nothing: the call throws, naming the file (and the line),
// and the dictionary it was called on is as it was.
TEST(UserWords, BadListsAreRefusedWithTheirFaultAndAddNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // none: no such file
    std::string message;               // after "<path>: "
  };
  const Case cases[] = {
      {"a missing file", std::nullopt, "No such file"},
      {"a frequency that is no number", "雪王奶茶\n冰城甜蜜 12x\n",
       "line 2 is not `word [frequency] [tag]`"},
      {"too many fields", "雪王奶茶 3 nz extra\n", "line 1 is not `word [frequency] [tag]`"},
      {"bytes valid in neither UTF-8 nor GBK", "雪王奶茶\n\xff\xfe\n", "line 2 is not valid GBK"},
      // Lists of several megabytes, which are read in pieces on several threads: the line named
      // is the same as in a short list.
      {"a bad line deep in a long list",
       manyLines(150000, "冰城甜蜜 12\r\n") + "坏 12x\r\n" + manyLines(150000, "冰城 3\n"),
       "line 150001 is not `word [frequency] [tag]`"},
      {"a bad last line of a long list without a line end",
       "\xEF\xBB\xBF" + manyLines(300000, "冰城甜蜜 12\r") + "a b c d",
       "line 300001 is not `word [frequency] [tag]`"},
      {"a long list with the mark and a line that is not UTF-8",
       "\xEF\xBB\xBF" + manyLines(200000, "冰城甜蜜\n") + "\xc3\n" + manyLines(100000, "冰城\n"),
       "line 200001 is not valid UTF-8"},
      {"a long GBK list with a line valid in neither",
       manyLines(200000, "\xb1\xf9\xb3\xc7 3\r\n") + "\xff\xfe\r\n" +
           manyLines(100000, "\xb1\xb1\xbe\xa9\r\n"),
       "line 200001 is not valid GBK"},
  };
  const Dictionary& base = shipped();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::TempDir dir;
    const std::filesystem::path file =
        c.bytes ? dir.write("words.txt", *c.bytes) : dir.path() / "missing.txt";
    try {
      (void)base.withWordList(file);
      ADD_FAILURE() << "no error";
    } catch (const DictionaryError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    EXPECT_FALSE(base.contains("雪王奶茶"));
  }
  const std::vector<UserWord> badWords[] = {{{"雪王奶茶", {}, ""}, {"\xff", {}, ""}},
                                            {{"雪王奶茶", {}, ""}, {"  ", {}, ""}}};
  for (const auto& words : badWords) {
    EXPECT_THROW((void)base.withWords(words), DictionaryError);
  }
  EXPECT_THROW((void)base.withoutWords(std::vector<std::string>{"中国", "\xc3"}), DictionaryError);
  EXPECT_TRUE(base.contains("中国"));
}

}  // namespace
}  // namespace tavrin
