// Results belong to the caller: Items and Tokens stay right through later calls of the Segmenter
// that made them, through copies and moves (short texts included, whose bytes a std::string keeps
// inline), and the streaming tokenize() gives exactly the tokens of the whole-document form.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "library_fixtures.h"
#include "tavrin/output.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

using test::fixtureDictionary;

std::string json(const Items& items) {
  std::string out;
  appendJsonItems(out, items);
  return out;
}

std::string json(std::span<const Token> tokens) {
  std::string out;
  appendJsonTokens(out, tokens);
  return out;
}

constexpr TokenOptions kIndex{TokenMode::Index, false};

// Texts of every size: a short one (its UTF-8 fits inside a std::string object), a long one,
// and one that needs the item-by-item path (a supplementary character).
const std::string kTexts[] = {"ab", "中国", "中国人民银行发布公告，人民银行 mp3 3.14",
                              "\xF0\x9F\x98\x80中國人民銀行", std::string(3000, 'x') + "银行"};

TEST(CallerOwnedResults, StayRightThroughLaterCalls) {
  Segmenter segmenter(fixtureDictionary());
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.substr(0, 40));
    Items items;
    Tokens tokens;
    segmenter.segment(text, items);
    segmenter.tokenize(text, kIndex, tokens);
    const std::string itemsBefore = json(items), tokensBefore = json(tokens);
    // What the fuzzer once caught: items held while the same segmenter tokenises, and more.
    for (const std::string& other : kTexts) {
      segmenter.tokenize(other, kIndex);
      segmenter.segment(other);
    }
    EXPECT_EQ(json(items), itemsBefore);
    EXPECT_EQ(json(tokens), tokensBefore);
  }
}

TEST(CallerOwnedResults, CopiesAndMovesAreTheSameResults) {
  Segmenter segmenter(fixtureDictionary());
  for (const std::string& text : kTexts) {
    SCOPED_TRACE(text.substr(0, 40));
    const std::string items = json(segmenter.segment(text));
    const std::string tokens = json(segmenter.tokenize(text));

    Items a = segmenter.segment(text);
    Items copied(a);
    Items assigned;
    assigned = a;
    Items moved(std::move(a));
    Items moveAssigned;
    moveAssigned = std::move(copied);
    a = segmenter.segment("银行");  // the moved-from object is usable again
    EXPECT_EQ(json(assigned), items);
    EXPECT_EQ(json(moved), items);
    EXPECT_EQ(json(moveAssigned), items);
    EXPECT_EQ(json(a), json(segmenter.segment("银行")));

    Tokens t = segmenter.tokenize(text);
    Tokens tCopied(t);
    Tokens tAssigned;
    tAssigned = t;
    Tokens tMoved(std::move(t));
    Tokens tMoveAssigned;
    tMoveAssigned = std::move(tCopied);
    EXPECT_EQ(json(tAssigned), tokens);
    EXPECT_EQ(json(tMoved), tokens);
    EXPECT_EQ(json(tMoveAssigned), tokens);

    // Results kept in a growing vector move as it grows.
    std::vector<Tokens> kept;
    for (int i = 0; i < 20; ++i) kept.push_back(segmenter.tokenize(text));
    for (const Tokens& k : kept) EXPECT_EQ(json(k), tokens);
  }
}

TEST(CallerOwnedResults, ReusedObjectsGiveWhatNewOnesGive) {
  Segmenter segmenter(fixtureDictionary());
  Items items;
  Tokens tokens;
  // Longer, then shorter, then longer texts into the same objects.
  for (const std::string& text : {kTexts[4], kTexts[0], kTexts[2], kTexts[3], kTexts[1]}) {
    segmenter.segment(text, items);
    segmenter.tokenize(text, kIndex, tokens);
    EXPECT_EQ(json(items), json(Segmenter(fixtureDictionary()).segment(text)));
    EXPECT_EQ(json(tokens), json(Segmenter(fixtureDictionary()).tokenize(text)));
  }
}

// A document long enough to be worked through in many slices, in every mode: the streamed tokens
// are the tokens, positions going on across the slices.
TEST(StreamedTokens, AreTheTokensOfTheWholeDocument) {
  std::string document;
  for (int i = 0; i < 3000; ++i) {
    document += "中国人民银行发布公告，我和你 mp3 3.14 人民";
    document += std::to_string(i);
    document += i % 7 == 0 ? "\xF0\x9F\x98\x80" : "银行";
  }
  Segmenter segmenter(fixtureDictionary());
  for (const TokenOptions options :
       {kIndex, TokenOptions{TokenMode::Query, false}, TokenOptions{TokenMode::Index, true}}) {
    const Tokens whole = segmenter.tokenize(document, options);
    ASSERT_GT(whole.size(), 20000u);
    std::string streamed;
    StreamedTokenOutput output(true);
    std::size_t count = 0;
    EXPECT_TRUE(segmenter.forEachToken(document, options, [&](const Token& t) {
      output.add(streamed, t);
      ++count;
      return true;
    }));
    output.finish(streamed);
    EXPECT_EQ(count, whole.size());
    EXPECT_EQ(streamed, json(whole));

    std::string plain, wholePlain;
    StreamedTokenOutput plainOutput(false);
    segmenter.forEachToken(document, options, [&](const Token& t) {
      plainOutput.add(plain, t);
      return true;
    });
    plainOutput.finish(plain);
    appendPlainTokens(wholePlain, whole);
    EXPECT_EQ(plain, wholePlain);
  }
}

TEST(StreamedTokens, StopWhenTheCallbackSaysSo) {
  Segmenter segmenter(fixtureDictionary());
  std::size_t seen = 0;
  EXPECT_FALSE(segmenter.forEachToken("中国 人民 银行 发布", kIndex,
                                      [&](const Token&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2u);
  // Nothing to give: no call, and done.
  EXPECT_TRUE(segmenter.forEachToken("，。", kIndex, [](const Token&) { return false; }));
  std::string empty;
  StreamedTokenOutput output(true);
  output.finish(empty);
  EXPECT_EQ(empty, json(segmenter.tokenize("")));
}

// After a document far larger than usual the segmenter gives its scratch back and goes on
// giving the same results.
TEST(CallerOwnedResults, SegmenterGoesOnAfterAHugeDocument) {
  Segmenter segmenter(fixtureDictionary());
  const std::string small = kTexts[2];
  const std::string itemsBefore = json(segmenter.segment(small));
  const std::string tokensBefore = json(segmenter.tokenize(small));
  std::string huge;
  while (huge.size() < (std::size_t{8} << 20)) huge += "中国人民银行发布公告，";
  const Items hugeItems = segmenter.segment(huge);
  const Tokens hugeTokens = segmenter.tokenize(huge, kIndex);
  EXPECT_EQ(hugeItems.words.front(), "中国人民银行");
  EXPECT_EQ(hugeTokens.back().end, huge.size() - 3);
  EXPECT_EQ(json(segmenter.segment(small)), itemsBefore);
  EXPECT_EQ(json(segmenter.tokenize(small)), tokensBefore);
}

}  // namespace
}  // namespace tavrin
