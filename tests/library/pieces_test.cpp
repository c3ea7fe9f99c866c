// The pieces of Han runs with the shipped dictionary, whose freq.dat gives the words' frequencies:
// the most probable path through the run's words, as jieba.cut(text, HMM=False) cuts the same text
// with the same words (tests/pieces/compare-jieba holds the two together on many lines), in place
// of the longest match, whose pieces cross word boundaries (为生 产力 的).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

// The path alone, as by default; the character model's joins are below.
constexpr TokenOptions kIndex{.mode = TokenMode::Index};
constexpr TokenOptions kQuery{.mode = TokenMode::Query};
constexpr TokenOptions kIndexModel{.mode = TokenMode::Index, .characterModel = true};
constexpr TokenOptions kQueryModel{.mode = TokenMode::Query, .characterModel = true};

// The pieces of the text (the first token at each position) and, separately, the colocated words;
// kinds of the pieces as the command line names them.
struct Cut {
  std::vector<std::string> pieces, colocated, kinds;
};

Cut cutOf(Segmenter& segmenter, const std::string& text, const TokenOptions& options) {
  Cut cut;
  for (const Token& t : segmenter.tokenize(text, options)) {
    (t.colocated ? cut.colocated : cut.pieces).emplace_back(t.text);
    if (!t.colocated) cut.kinds.emplace_back(tokenKindName(t.kind));
  }
  return cut;
}

TEST(Pieces, FollowTheMostProbablePath) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;     // in both modes
    std::vector<std::string> colocated;  // index mode, in order
  };
  const Case cases[] = {
      {"为生产力的", {"为", "生产力", "的"}, {"为生", "生产"}},
      {"各方面", {"各", "方面"}, {"各方"}},
      // The list holds 附图片 and 笔记本电脑 as words of their own; their parts are found as
      // colocated words.
      {"附图片", {"附图片"}, {"附图", "图片"}},
      {"这台笔记本电脑", {"这", "台", "笔记本电脑"}, {"台笔", "笔记本", "笔记", "电脑"}},
      {"中国人民银行发布公告",
       {"中国人民银行", "发布公告"},
       {"中国", "国人", "人民银行", "人民", "银行", "发布", "公告"}},
      // Characters that no word covers are pieces of their own.
      {"曲哲涵说", {"曲", "哲", "涵", "说"}, {}},
      // Traditional text is cut as its simplified form.
      {"為生產力的", {"为", "生产力", "的"}, {"为生", "生产"}},
  };
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter segmenter(dictionary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Cut index = cutOf(segmenter, c.text, kIndex);
    EXPECT_EQ(index.pieces, c.pieces);
    EXPECT_EQ(index.colocated, c.colocated);
    EXPECT_EQ(cutOf(segmenter, c.text, kQuery).pieces, c.pieces);
  }
}

TEST(Pieces, AQueryThatIsOneWordStaysWhole) {
  // 学人 is a word, but 学 and 人 are each more probable than it: a document cuts it into the two,
  // and gives 学人 colocated, so the query keeps the word whole to find it.
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter segmenter(dictionary);
  EXPECT_EQ(cutOf(segmenter, "学人", kQuery).pieces, std::vector<std::string>{"学人"});
  const Cut document = cutOf(segmenter, "大学人数", kIndex);
  EXPECT_EQ(document.pieces, (std::vector<std::string>{"大学", "人数"}));
  EXPECT_EQ(document.colocated, std::vector<std::string>{"学人"});
}

// The whole-word rule of query mode reaches as far as words do, 13 characters: a run of 12 or 13
// that is one rare word stays that piece, where the path cuts it into its more probable parts; a
// run of 14 holds no word as a whole and is cut as in index mode.
TEST(Pieces, AQueryWordStaysWholeUpToThirteenCharacters) {
  // Rare whole words, and parts common enough that the path takes them.
  const std::vector<UserWord> words = {{"中华人民共和国国务院总理", 1, ""},
                                       {"中华人民共和国国务院办公厅", 1, ""},
                                       {"中华人民共和国国务院办公厅令", 1, ""},
                                       {"中华人民共和国", 10000000, ""},
                                       {"国务院", 10000000, ""},
                                       {"总理", 10000000, ""},
                                       {"办公厅", 10000000, ""}};
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR).withWords(words);
  Segmenter segmenter(dictionary);
  struct Case {
    std::string text;
    std::vector<std::string> query;  // the query's pieces
  };
  const Case cases[] = {
      {"中华人民共和国国务院总理", {"中华人民共和国国务院总理"}},
      {"中华人民共和国国务院办公厅", {"中华人民共和国国务院办公厅"}},
      {"中华人民共和国国务院办公厅令", {"中华人民共和国", "国务院", "办公厅", "令"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cutOf(segmenter, c.text, kQuery).pieces, c.query);
    // The path cuts the rare word in a document.
    EXPECT_GT(cutOf(segmenter, c.text, kIndex).pieces.size(), 1u);
  }
}

TEST(Pieces, TheCharacterModelJoinsSingleCharacters) {
  struct Case {
    std::string text;
    std::vector<std::string> pieces;     // in both modes
    std::vector<std::string> kinds;      // of the pieces
    std::vector<std::string> colocated;  // index mode, in order
  };
  const Case cases[] = {
      // Names the dictionary lacks become one piece each; index mode keeps each of their
      // characters findable, after the words that start there.
      {"曲哲涵说", {"曲哲涵", "说"}, {"stretch", "char"}, {"曲", "哲", "涵"}},
      {"任尧森来到游景玉家",
       {"任尧森", "来到", "游景玉家"},
       {"stretch", "word", "stretch"},
       {"任", "尧", "森", "游", "景", "玉", "家"}},
      // A joined piece lies across words, which stay colocated as a word's do.
      {"这台笔记本电脑",
       {"这台", "笔记本电脑"},
       {"stretch", "word"},
       {"这", "台笔", "台", "笔记本", "笔记", "电脑"}},
      // Single characters that are a dictionary word together are left as they are: 一九 is a
      // word, less probable than 一 and 九, which the model would join.
      {"今天一九下雨",
       {"今天", "一", "九", "下雨"},
       {"word", "char", "char", "word"},
       {"天一", "一九", "九下"}},
      // One single character between words is left alone.
      {"我来到北京清华大学",
       {"我", "来到", "北京", "清华大学"},
       {"char", "word", "word", "word"},
       {"清华", "华大", "大学"}},
      // Characters outside the model's block stay single, and split the stretch around them.
      {"曲哲㐀涵说",
       {"曲哲", "㐀", "涵说"},
       {"stretch", "char", "stretch"},
       {"曲", "哲", "涵", "说"}},
  };
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter segmenter(dictionary);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Cut index = cutOf(segmenter, c.text, kIndexModel);
    EXPECT_EQ(index.pieces, c.pieces);
    EXPECT_EQ(index.kinds, c.kinds);
    EXPECT_EQ(index.colocated, c.colocated);
    EXPECT_EQ(cutOf(segmenter, c.text, kQueryModel).pieces, c.pieces);
  }
}

// A Han run longer than the splitter's run length is tokenised whole: the word that lies across
// the 38th (or 76th) character is one piece in every mode, with its words inside in index mode, at
// the position of its first character; the classic items keep their cut (segment_test).
TEST(Pieces, LongRunsBreakNoWord) {
  const auto repeat = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string text;
    std::string word;   // a piece that must be there whole
    uint32_t position;  // where it starts, in characters
  };
  const Case cases[] = {
      {repeat("我们", 18) + "我银行", "银行", 37},
      {repeat("我们", 18) + "中国人民银行", "中国人民银行", 36},
      {repeat("我们", 37) + "我银行", "银行", 75},
      {repeat("我们", 19) + "银行", "银行", 38},
      {repeat("研究生命起源", 6) + "天气很好", "天气", 36},
      {repeat("我们", 60) + "银行", "银行", 120},
  };
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter segmenter(dictionary);
  for (const TokenOptions& options : {kIndex, kQuery, kIndexModel, kQueryModel}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text + (options.mode == TokenMode::Index ? " index" : " query") +
                   (options.characterModel ? " model" : ""));
      bool found = false;
      uint32_t next = 0;  // pieces cover the run without gaps
      for (const Token& t : segmenter.tokenize(c.text, options)) {
        if (t.colocated) continue;
        EXPECT_EQ(t.position, next);
        next = t.position + static_cast<uint32_t>(t.charEnd - t.charStart);
        found = found || (t.text == c.word && t.position == c.position);
      }
      EXPECT_TRUE(found);
      EXPECT_EQ(next, c.text.size() / 3);
    }
  }
}

}  // namespace
}  // namespace tavrin
