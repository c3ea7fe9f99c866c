// Pinyin tokens through the public API: which tokens get them, where they stand, and that a query
// of pinyin finds the Han word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library_fixtures.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

using test::describe;
using test::describeAll;
using test::fixtureDictionary;

TEST(Pinyin, FollowsEachHanTokenInIndexMode) {
  struct PinyinCase {
    std::string text;
    std::vector<std::string> tokens;
  };
  const PinyinCase cases[] = {
      // Full spelling and initials after each Han token, colocated with it.
      {"中国", {"中国/run/0", "+zhongguo/latin/0", "+zg/latin/0"}},
      {"中国人民银行发布",
       {"中国人民银行/word/0", "+zhongguorenminyinxing/latin/0", "+zgrmyx/latin/0", "+中国/word/0",
        "+zhongguo/latin/0", "+zg/latin/0", "+人民银行/word/2", "+renminyinxing/latin/2",
        "+rmyx/latin/2", "+人民/word/2", "+renmin/latin/2", "+rm/latin/2", "+银行/word/4",
        "+yinxing/latin/4", "+yx/latin/4", "发布/word/6", "+fabu/latin/6", "+fb/latin/6"}},
      // A single character: its spelling, no one-letter initial. Traditional input is folded
      // first; ü is written u.
      {"我 國 绿",
       {"我/char/0", "+wo/latin/0", "国/char/1", "+guo/latin/1", "绿/char/2", "+lu/latin/2"}},
      // Letters and numbers get none.
      {"mp3 2009", {"mp3/latin/0", "+mp/latin/0", "+3/number/0", "2009/number/1"}},
  };
  Segmenter segmenter(fixtureDictionary());
  TokenOptions options;
  options.pinyin = true;
  for (const PinyinCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describeAll(segmenter.tokenize(c.text, options)), c.tokens);
  }
}

TEST(Pinyin, TokensCarryTheOffsetsOfTheirWord) {
  Segmenter segmenter(fixtureDictionary());
  TokenOptions options;
  options.pinyin = true;
  const Tokens tokens = segmenter.tokenize("甲中国", options);
  ASSERT_EQ(describeAll(tokens),
            (std::vector<std::string>{"甲/char/0", "+jia/latin/0", "中国/word/1",
                                      "+zhongguo/latin/1", "+zg/latin/1"}));
  for (std::size_t i : {3u, 4u}) {
    EXPECT_EQ(tokens[i].start, 3u);
    EXPECT_EQ(tokens[i].end, 9u);
    EXPECT_EQ(tokens[i].charStart, 1u);
    EXPECT_EQ(tokens[i].charEnd, 3u);
  }
}

TEST(Pinyin, QueryModeGivesNoneAndItsLatinTokensMatchThem) {
  Segmenter segmenter(fixtureDictionary());
  TokenOptions query;
  query.mode = TokenMode::Query;
  query.pinyin = true;
  EXPECT_EQ(describeAll(segmenter.tokenize("中国", query)),
            (std::vector<std::string>{"中国/run/0"}));
  TokenOptions index;
  index.pinyin = true;
  const Tokens document = segmenter.tokenize("今天中国天气很好", index);
  for (const char* typed : {"zg", "zhongguo", "ZG", "tianqi", "tq"}) {
    SCOPED_TRACE(typed);
    const Tokens q = segmenter.tokenize(typed, query);
    ASSERT_EQ(q.size(), 1u);
    bool found = false;
    for (const Token& t : document) found |= t.text == q[0].text;
    EXPECT_TRUE(found);
  }
}

TEST(Pinyin, StreamingAndResultsAgreeAndOffIsUnchanged) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "中国人民银行发布公告 甲乙丙 abc ";
  Segmenter segmenter(fixtureDictionary());
  TokenOptions options;
  options.pinyin = true;
  const std::vector<std::string> whole = describeAll(segmenter.tokenize(text, options));
  std::vector<std::string> streamed;
  segmenter.forEachToken(text, options, [&streamed](const Token& t) {
    streamed.push_back(describe(t));
    return true;
  });
  EXPECT_EQ(streamed, whole);
  // A copied result keeps the pinyin's text with the rest.
  const Tokens copied = segmenter.tokenize("中国", options);
  const Tokens copy = copied;
  EXPECT_EQ(describeAll(copy), describeAll(copied));
  // Off, no pinyin at all.
  for (const Token& t : segmenter.tokenize(text)) ASSERT_NE(t.text, "zhongguo");
}

}  // namespace
}  // namespace tavrin
