// Segmenter::cutWords: jieba's words with their offsets in the input as given, over a small word
// list with frequencies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrin/tavrin.h"
#include "temp_dir.h"

namespace tavrin {
namespace {

const Dictionary& weighedDictionary() {
  static const test::TempDir folder;
  static const Dictionary dictionary = [] {
    buildDictionary(
        "胡 300\n斌 300\n胡斌 2\n人民 500\n银行 500\n人民银行 9000\n中国 800\n国人 10\n"
        "中国人 20\nc++ 5\n",
        folder.path());
    return Dictionary::load(folder.path());
  }();
  return dictionary;
}

std::vector<std::string> words(std::string_view text, CutMode mode = CutMode::Default) {
  Segmenter segmenter(weighedDictionary());
  std::vector<WordSpan> spans;
  segmenter.cutWords(text, CutOptions{mode, false}, spans);
  std::vector<std::string> out;
  for (const WordSpan& w : spans) out.emplace_back(text.substr(w.start, w.end - w.start));
  return out;
}

TEST(WordCuts, CutAsJiebaDoes) {
  struct Case {
    std::string text;
    CutMode mode;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // The frequencies cut a two-character run apart.
      {"、胡斌、", CutMode::Default, {"、", "胡", "斌", "、"}},
      // Every character back as written: traditional forms, capitals, spaces, line ends.
      {"中國人民銀行 ABC\r\n", CutMode::Default, {"中國", "人民銀行", " ", "ABC", "\r\n"}},
      // Symbols in a block are looked up with it; ASCII letters alone are one word.
      {"用c++和Rust", CutMode::Default, {"用", "c++", "和", "Rust"}},
      // Search mode: the dictionary words of two characters inside a longer word come first.
      {"中国人民银行", CutMode::Search, {"中国", "人民", "银行", "人民银行"}},
      {"中国人民", CutMode::All, {"中国", "中国人", "国人", "人民"}},
      // Between blocks in full mode: each stretch whole, empty words around white space.
      {"，。 x", CutMode::All, {"，。", " ", "", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(words(c.text, c.mode), c.expected) << c.text;
}

TEST(WordCuts, OffsetsAreThoseOfTheInputInEveryEncoding) {
  Segmenter segmenter(weighedDictionary());
  std::vector<WordSpan> spans;
  // 😀 is four bytes, one code point, two UTF-16 units.
  segmenter.cutWords("😀人民银行", CutOptions{}, spans);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].start, 4u);
  EXPECT_EQ(spans[1].end, 16u);
  EXPECT_EQ(spans[1].charStart, 1u);
  EXPECT_EQ(spans[1].charEnd, 5u);
  segmenter.cutWords(u"😀人民银行", CutOptions{}, spans);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[1].start, 2u);
  EXPECT_EQ(spans[1].charStart, 1u);
  // GBK: two bytes a character.
  segmenter.cutWords("\xc8\xcb\xc3\xf1\xd2\xf8\xd0\xd0", CutOptions{}, spans, Encoding::Gbk);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans[0].end, 8u);
  EXPECT_EQ(spans[0].charEnd, 4u);
}

TEST(WordCuts, LongBlocksCutAsTheirParts) {
  // Far longer than one lookup window: the words at every window's edge are found whole.
  std::string text;
  std::vector<std::string> expected;
  for (int k = 0; k < 40; ++k) {
    text += k % 3 == 0 ? "胡斌人民银行" : "人民银行";
    if (k % 3 == 0) expected.insert(expected.end(), {"胡", "斌"});
    expected.push_back("人民银行");
  }
  EXPECT_EQ(words(text), expected);
}

TEST(WordCuts, HmmWithoutACharacterModelIsIgnored) {
  Segmenter segmenter(weighedDictionary());
  std::vector<WordSpan> with, without;
  segmenter.cutWords("胡斌说你好", CutOptions{CutMode::Default, true}, with);
  segmenter.cutWords("胡斌说你好", CutOptions{CutMode::Default, false}, without);
  ASSERT_EQ(with.size(), without.size());
  for (std::size_t k = 0; k < with.size(); ++k) EXPECT_EQ(with[k].end, without[k].end);
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

TEST(WordCuts, EveryModeCoversTheTextWithTheShippedDictionary) {
  // The shipped folder has the character model: stretches of characters that no word covers,
  // longer than the model takes at once, mixed with letters, digits and symbols.
  const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  Segmenter segmenter(dictionary);
  std::string unknown;
  for (int k = 0; k < 50; ++k) unknown += "鬯";
  const std::vector<std::string> texts = {
      unknown, "王晓东在" + unknown + "家里abc1.5%x+_#吃饭", "曲哲涵说\r\n我和你 😀𠮷 ",
      std::string(200, 'a') + "中国" + std::string(70, '-'), ""};
  for (const std::string& text : texts) {
    for (const bool hmm : {false, true}) {
      std::vector<WordSpan> spans;
      segmenter.cutWords(text, CutOptions{CutMode::Default, hmm}, spans);
      std::size_t at = 0;
      for (const WordSpan& w : spans) {
        EXPECT_EQ(w.start, at) << text;
        EXPECT_LT(w.start, w.end) << text;
        at = w.end;
      }
      EXPECT_EQ(at, text.size()) << text;
      segmenter.cutWords(text, CutOptions{CutMode::Search, hmm}, spans);
      for (const WordSpan& w : spans) EXPECT_LE(w.end, text.size());
      segmenter.cutWords(text, CutOptions{CutMode::All, hmm}, spans);
      for (const WordSpan& w : spans) EXPECT_LE(w.start, w.end);
    }
  }
}

}  // namespace
}  // namespace tavrin
