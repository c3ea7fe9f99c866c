// Parts of speech and keywords through the public API (tavrin/keywords.h) with the shipped
// dictionary folder: offsets into the input as given, bad bytes, the user's tags, the folder's
// data missing or damaged, and keywords by both methods. Agreement with jieba on running text is
// measured by tests/posseg/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tavrin/keywords.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

std::string shown(const std::vector<TaggedWord>& words) {
  std::string out;
  for (const TaggedWord& w : words) {
    if (!out.empty()) out += ' ';
    out += std::string(w.word) + "/" + std::string(w.tag) + "[" + std::to_string(w.start) + "," +
           std::to_string(w.end) + "|" + std::to_string(w.charStart) + "," +
           std::to_string(w.charEnd) + "]";
  }
  return out;
}

TEST(Tagger, TagsEveryByteOfTheText) {
  Tagger tagger(Dictionary::load(TAVRIN_DIC_DIR));
  struct Case {
    std::string text;
    bool hmm;
    std::string expected;
  };
  const Case cases[] = {
      {"我爱北京", true, "我/r[0,3|0,1] 爱/v[3,6|1,2] 北京/ns[6,12|2,4]"},
      // Traditional characters are looked up as simplified ones; the word is the text as given.
      {"北京大學", false, "北京大學/nt[0,12|0,4]"},
      // A word longer than the table's lookups reach (14 characters).
      {"中华人民共和国中央军事委员会", true, "中华人民共和国中央军事委员会/nt[0,42|0,14]"},
      // A byte that is not UTF-8 is a word of its own; a pair of UTF-16 units is one character.
      // A single letter with the model is "x" (it is a single character of the path), as jieba.
      {"a\xFF𠮷", true, "a/x[0,1|0,1] \xFF/x[1,2|1,2] 𠮷/x[2,6|2,3]"},
      {"ab", false, "ab/eng[0,2|0,2]"},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(shown(tagger.tag(c.text, c.hmm)), c.expected);
  }
}

TEST(Tagger, UsesTheTagsOfTheUsersWords) {
  const Dictionary base = Dictionary::load(TAVRIN_DIC_DIR);
  const UserWord words[] = {{"雪王奶茶", 50000, "nz"}, {"北京", std::nullopt, "ns"}};
  Tagger tagger(base.withWords(words));
  EXPECT_EQ(shown(tagger.tag("雪王奶茶在北京")),
            "雪王奶茶/nz[0,12|0,4] 在/p[12,15|4,5] 北京/ns[15,21|5,7]");
  // The dictionary it was made from keeps its own words and tags.
  EXPECT_NE(shown(Tagger(base).tag("雪王奶茶")).substr(0, 12), "雪王奶茶/nz");
  // An empty dictionary tags every character "x".
  EXPECT_EQ(shown(Tagger(Dictionary::empty()).tag("北京")), "北/x[0,3|0,1] 京/x[3,6|1,2]");
}

TEST(Tagger, SaysWhichFileTheFolderLacksOrHasDamaged) {
  const test::TempDir dir;
  const std::filesystem::path folder = dir.path() / "dic";
  std::filesystem::copy(TAVRIN_DIC_DIR, folder);
  std::filesystem::remove(folder / "lookup.dat");
  std::filesystem::remove(folder / "pos_model.txt");
  EXPECT_THROW(
      {
        try {
          Tagger tagger(Dictionary::load(folder));
        } catch (const DictionaryError& e) {
          EXPECT_NE(std::string(e.what()).find("pos_model.txt: missing"), std::string::npos);
          throw;
        }
      },
      DictionaryError);
  std::ofstream(folder / "pos_model.txt") << "states\tBa\n";
  EXPECT_THROW(
      {
        try {
          Tagger tagger(Dictionary::load(folder));
        } catch (const DictionaryError& e) {
          EXPECT_NE(std::string(e.what()).find("pos_model.txt:1: not 256 states"),
                    std::string::npos)
              << e.what();
          throw;
        }
      },
      DictionaryError);
}

TEST(KeywordExtractor, GivesTheHeaviestWordsFirst) {
  KeywordExtractor keywords(Dictionary::load(TAVRIN_DIC_DIR));
  const std::string text = "小明硕士毕业于中国科学院计算所，后在日本京都大学深造";
  struct Case {
    bool textRank;
    KeywordOptions options;
    std::vector<std::string> expected;  // word/tag
  };
  const Case cases[] = {
      {false, {3, {}, false}, {"日本京都大学/", "计算所/", "小明/"}},
      {false, {2, {"nt"}, true}, {"日本京都大学/nt", "中国科学院/nt"}},
      {true, {2, {}, false}, {"计算所/", "硕士/"}},
      {true, {0, {"nt"}, true}, {"日本京都大学/nt", "中国科学院/nt"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    double previous = 1e300;
    for (const Keyword& k :
         c.textRank ? keywords.textRank(text, c.options) : keywords.tfidf(text, c.options)) {
      got.push_back(k.word + "/" + k.tag);
      EXPECT_LE(k.weight, previous);
      previous = k.weight;
    }
    EXPECT_EQ(got, c.expected);
  }
  keywords.addStopWord("日本京都大学");
  EXPECT_EQ(keywords.tfidf(text, {1, {}, false}).front().word, "计算所");
}

}  // namespace
}  // namespace tavrin
