// Stop words through the public API: which tokens go, how a stretch is cut around one, the
// positions that phrases meet at, and reading a list from a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "library_fixtures.h"
#include "tavrin/tavrin.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

using test::describe;
using test::describeAll;
using test::fixtureDictionary;
using test::phraseMatches;

// The words of the fixture dictionary are 中国 人民 银行 ... (no frequencies: longest match, so
// characters that no word covers form stretches).
const StopWords& fixtureStopWords() {
  static const auto words = StopWords::fromWords({"的", "了", "人民", "  ABC  ", "乙丙"});
  return *words;
}

struct StopCase {
  std::string text;
  TokenMode mode;
  std::vector<std::string> tokens;
};

TEST(StopWords, GiveNoTokenAloneOrInsideAStretch) {
  const StopCase cases[] = {
      // Alone: the positions after a stop word move up by its units, so 中国 银行 stays a phrase.
      {"中国的银行", TokenMode::Index, {"中国/word/0", "银行/word/2"}},
      {"中国的银行", TokenMode::Query, {"中国/word/0", "银行/word/2"}},
      {"中国 的 银行", TokenMode::Query, {"中国/run/0", "银行/run/2"}},
      // Inside a stretch: cut around it, each side a piece; its repeated characters go.
      {"甲的乙", TokenMode::Index, {"甲/char/0", "乙/char/1"}},
      {"甲的乙", TokenMode::Query, {"甲/char/0", "乙/char/1"}},
      {"甲乙的丁戊",
       TokenMode::Index,
       {"甲乙/stretch/0", "+甲/char/0", "+乙/char/1", "丁戊/stretch/2", "+丁/char/2",
        "+戊/char/3"}},
      {"的甲了", TokenMode::Index, {"甲/char/0"}},
      // A two-character run that is no word is cut too; one that is a word is a stop word or kept.
      {"甲的", TokenMode::Index, {"甲/char/0"}},
      {"人民 的", TokenMode::Index, {}},
      // A word that holds a stop word is kept, and so are the words colocated in it, but not a
      // colocated stop word: 中国人民银行 holds 人民.
      {"中国人民银行发布",
       TokenMode::Index,
       {"中国人民银行/word/0", "+中国/word/0", "+人民银行/word/2", "+银行/word/4", "发布/word/6"}},
      // The piece 乙丙 (a stop word of two characters) goes whole; stop words are folded as text
      // is.
      {"乙丙 中国 abc ＡＢＣ 了", TokenMode::Index, {"中国/run/0"}},
      // Text without stop words is as it was.
      {"中国人民银行发布公告", TokenMode::Query, {"中国人民银行/word/0", "发布公告/word/6"}},
      // A number or letter run is one unit, before or after a stop word, as without a list.
      {"2024", TokenMode::Query, {"2024/number/0"}},
      {"hello 2024", TokenMode::Index, {"hello/latin/0", "2024/number/1"}},
      {"中国 2024 的 abc", TokenMode::Query, {"中国/run/0", "2024/number/2"}},
      {"中国 2024 的 hello", TokenMode::Query, {"中国/run/0", "2024/number/2", "hello/latin/3"}},
  };
  Segmenter segmenter(fixtureDictionary());
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.text);
    TokenOptions options;
    options.mode = c.mode;
    options.stopWords = &fixtureStopWords();
    EXPECT_EQ(describeAll(segmenter.tokenize(c.text, options)), c.tokens);
  }
}

// A colocated word that starts inside a dropped stop word (个人 in 一个人, with 一个 dropped)
// takes the position of the next unit kept, the one the piece after the stop word stands at: the
// positions never go back from one token to the next, whatever is dropped.
TEST(StopWords, PositionsNeverDecreaseAroundADroppedWord) {
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter segmenter(dictionary);
  const auto oneGe = StopWords::fromWords({"一个"});
  TokenOptions options;
  options.stopWords = oneGe.get();
  EXPECT_EQ(describeAll(segmenter.tokenize("一个人", options)),
            (std::vector<std::string>{"+个人/word/0", "人/char/0"}));

  const std::vector<std::string> texts = {"一个人",     "这是一个人",
                                          "他一个人去", "一个中国人",
                                          "一个个人",   "中华人民共和国的一个人民银行"};
  const std::vector<std::vector<std::string>> lists = {
      {"一个"}, {"一"}, {"个"}, {"一个人"}, {"人民"}, {"的", "一个", "中华"}};
  for (const std::vector<std::string>& list : lists) {
    const auto stopWords = StopWords::fromWords(list);
    options.stopWords = stopWords.get();
    for (const std::string& text : texts) {
      SCOPED_TRACE(list.front() + " / " + text);
      const Tokens tokens = segmenter.tokenize(text, options);
      for (std::size_t k = 1; k < tokens.size(); ++k) {
        EXPECT_GE(tokens[k].position, tokens[k - 1].position)
            << ::testing::PrintToString(describeAll(tokens));
      }
    }
  }
}

TEST(StopWords, KeepOffsetsOfTheSourceText) {
  Segmenter segmenter(fixtureDictionary());
  TokenOptions options;
  options.stopWords = &fixtureStopWords();
  const Tokens tokens = segmenter.tokenize("甲的乙", options);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0].start, 0u);
  EXPECT_EQ(tokens[0].end, 3u);
  EXPECT_EQ(tokens[1].start, 6u);
  EXPECT_EQ(tokens[1].charStart, 2u);
}

TEST(StopWords, PhrasesMeetAcrossADroppedStopWord) {
  struct PhraseCase {
    std::string document, query;
    bool found;
  };
  const PhraseCase cases[] = {
      {"中国的银行", "中国的银行", true},
      {"中国的银行", "中国银行", true},
      {"中国银行", "中国的银行", true},
      {"甲的乙", "甲 乙", true},
      // A two-character query that is no word is one piece, which the cut document does not hold.
      {"甲的乙", "甲乙", false},
      {"中国的的的银行", "中国 银行", true},
      {"中国的发布银行", "中国银行", false},
  };
  Segmenter segmenter(fixtureDictionary());
  TokenOptions index;
  index.stopWords = &fixtureStopWords();
  for (const PhraseCase& c : cases) {
    SCOPED_TRACE(c.document + " / " + c.query);
    EXPECT_EQ(phraseMatches(segmenter, index, c.document, c.query), c.found);
  }
}

TEST(StopWords, StreamingGivesTheSameTokens) {
  // Long enough to be handed on in several slices, with stop words at slice edges somewhere.
  std::string text;
  for (int i = 0; i < 6000; ++i) text += i % 3 == 0 ? "中国的银行 甲的乙 " : "的 人民银行了 ";
  Segmenter segmenter(fixtureDictionary());
  for (TokenMode mode : {TokenMode::Index, TokenMode::Query}) {
    TokenOptions options;
    options.mode = mode;
    options.stopWords = &fixtureStopWords();
    const std::vector<std::string> whole = describeAll(segmenter.tokenize(text, options));
    std::vector<std::string> streamed;
    segmenter.forEachToken(text, options, [&streamed](const Token& t) {
      streamed.push_back(describe(t));
      return true;
    });
    EXPECT_EQ(streamed, whole);
  }
}

TEST(StopWords, LoadFromAFile) {
  const test::TempDir dir;
  const auto list = StopWords::load(dir.write("stop.txt", "\xEF\xBB\xBF的\r\n 了 \r\n\r\n國\nTHE"));
  EXPECT_EQ(list->size(), 4u);
  for (const char* word : {"的", "了", "国", "the"}) EXPECT_TRUE(list->contains(word)) << word;
  EXPECT_FALSE(list->contains("中国"));
}

TEST(StopWords, BadListsSayWhatIsWrong) {
  const test::TempDir dir;
  const std::filesystem::path fifo = dir.path() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct BadCase {
    std::filesystem::path file;
    std::string message;
  };
  const BadCase cases[] = {
      {dir.path() / "missing.txt", "missing.txt: cannot read the stop-word list"},
      {dir.path(), "is a folder"},
      {dir.write("bad.txt", "的\n\xFF\xFE\n"),
       "bad.txt: line 2 of the stop-word list is not valid"},
      // Read as it is, a FIFO would wait for a writer and /dev/zero fill the memory.
      {fifo, "fifo: a FIFO, not a stop-word list; it must be a regular file"},
      {"/dev/zero",
       "/dev/zero: a character device, not a stop-word list; it must be a regular file"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.file.string());
    try {
      StopWords::load(c.file);
      ADD_FAILURE() << "loaded";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(StopWords, TheShippedListLoadsAndDropsItsWordsWithTheShippedDictionary) {
  const std::filesystem::path file =
      std::filesystem::path(TAVRIN_FIXTURES) / ".." / ".." / "share" / "stop-words.txt";
  const auto list = StopWords::load(file);
  EXPECT_GE(list->size(), 50u);
  for (const char* word : {"的", "了", "和", "是", "我们"})
    EXPECT_TRUE(list->contains(word)) << word;
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter segmenter(dictionary);
  TokenOptions options;
  options.mode = TokenMode::Query;
  options.stopWords = list.get();
  EXPECT_EQ(describeAll(segmenter.tokenize("我们的熊猫和竹子", options)),
            (std::vector<std::string>{"熊猫/word/0", "竹子/word/2"}));
}

}  // namespace
}  // namespace tavrin
