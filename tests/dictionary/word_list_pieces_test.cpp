// A word list read in pieces on several threads: the pieces are whole lines whatever the line ends,
// their lines are the lines of the whole, numbered the same, and a user's list gives the same pairs
// and the same error (naming the same line) in any number of pieces as in one.
#include "dictionary/word_list_pieces.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dictionary/word_list.h"
#include "dictionary/word_list_pairs.h"
#include "tavrin/errors.h"
#include "test_text.h"

namespace tavrin {
namespace {

std::string joined(const std::vector<std::string_view>& pieces) {
  std::string out;
  for (std::string_view p : pieces) out += p;
  return out;
}

TEST(WordListPieces, CutAtLineEndsGivesWholeLines) {
  struct Case {
    std::string_view bytes;
    std::size_t count;
    std::vector<std::string_view> pieces;
  };
  const Case cases[] = {
      {"", 3, {}},
      {"abc", 3, {"abc"}},  // no line end: one piece
      {"a\nb\nc\nd\n", 2, {"a\nb\n", "c\nd\n"}},
      // the share ends between CR and LF: the piece takes the LF too
      {"ab\r\ncd\r\n", 2, {"ab\r\n", "cd\r\n"}},
      {"a\r\nb\r\nc\r\nd", 4, {"a\r\n", "b\r\n", "c\r\n", "d"}},
      // a lone CR ends a line
      {"ab\rcd\ref", 3, {"ab\r", "cd\r", "ef"}},
      // one long line takes several shares: fewer pieces
      {"abcdefgh\nij\n", 4, {"abcdefgh\n", "ij\n"}},
      // blank lines are lines
      {"\n\n\n\n", 2, {"\n\n", "\n\n"}},
      {"a\nb\n", 1, {"a\nb\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bytes) + " in " + std::to_string(c.count));
    EXPECT_EQ(cutAtLineEnds(c.bytes, c.count), c.pieces);
  }
}

struct Line {
  uint64_t number;
  std::u16string text;
  bool operator==(const Line&) const = default;
  friend void PrintTo(const Line& l, std::ostream* os) {
    *os << l.number << " \"" << test::u8(l.text) << "\"";
  }
};

// Lists that are valid UTF-8, with every kind of line end, blank lines, and lines that end just
// before or just after the places where a cut into a few pieces falls.
const std::string_view kUtf8Lists[] = {
    "中国 12 ns\n北京\n\n人民 3\n",
    "中国\r\n北京 5\r\n\r\n人民\r\n银行 7 n",
    "a\rb\r\rc\r\n\nd\n",
    "雪王奶茶\n\r\n\r冰城甜蜜 9\r\r\n蜜雪",
    "x\n",
    "\n",
};

TEST(WordListPieces, LinesOfThePiecesAreTheLinesOfTheWhole) {
  for (std::string_view list : kUtf8Lists) {
    std::vector<Line> whole;
    readWordList(list, Encoding::Utf8,
                 {.onLine =
                      [&](uint32_t n, std::u16string_view text) {
                        whole.push_back({n, std::u16string(text)});
                      },
                  .onInvalidLine = nullptr});
    for (std::size_t count = 1; count <= list.size() + 1; ++count) {
      SCOPED_TRACE(std::string(list) + " in " + std::to_string(count));
      const std::vector<std::string_view> pieces = cutAtLineEnds(list, count);
      ASSERT_EQ(joined(pieces), list);
      std::vector<std::vector<Line>> byPiece(pieces.size());
      const std::vector<PieceReading> readings =
          readUtf8Pieces(pieces, [&](std::size_t p, uint32_t n, std::u16string_view text) {
            byPiece[p].push_back({n, std::u16string(text)});
            return true;
          });
      std::vector<Line> lines;
      uint64_t before = 0;
      for (std::size_t p = 0; p < pieces.size(); ++p) {
        EXPECT_TRUE(readings[p].valid);
        EXPECT_FALSE(readings[p].stopped);
        EXPECT_EQ(readings[p].lines, byPiece[p].size());
        for (Line l : byPiece[p]) lines.push_back({before + l.number, l.text});
        before += readings[p].lines;
      }
      EXPECT_EQ(lines, whole);
    }
  }
}

TEST(WordListPieces, APieceThatIsNotUtf8IsToldApart) {
  const std::string list = "中国\n北\xff京\n人民\n";  // the bad line is the second piece
  const std::vector<std::string_view> pieces = cutAtLineEnds(list, 3);
  ASSERT_EQ(pieces.size(), 3u);
  const std::vector<PieceReading> readings =
      readUtf8Pieces(pieces, [](std::size_t, uint32_t, std::u16string_view) { return true; });
  EXPECT_TRUE(readings[0].valid);
  EXPECT_FALSE(readings[1].valid);
  EXPECT_TRUE(readings[2].valid);
}

// What listedPairsOf gives: the pairs one after the other, or the error's text.
struct Outcome {
  std::vector<std::pair<uint64_t, std::optional<uint32_t>>> pairs;
  std::string error;
  bool operator==(const Outcome&) const = default;
};

Outcome outcomeOf(std::string_view bytes, std::size_t pieces) {
  Outcome out;
  try {
    for (const auto& piece : listedPairsOf(bytes, "words.txt", pieces)) {
      for (const DictionaryTable::ListedPair& p : piece) {
        out.pairs.push_back(
            {uint64_t{p.pair.bucket} << 32 | static_cast<uint32_t>(p.pair.key), p.frequency});
      }
    }
  } catch (const DictionaryError& e) {
    out.error = e.what();
  }
  return out;
}

TEST(WordListPairs, AnyNumberOfPiecesGivesWhatOnePieceGives) {
  // GBK bytes of 冰城, 北京 and 中国
  const std::string gbk = "\xb1\xf9\xb3\xc7 3\r\n\xb1\xb1\xbe\xa9\r\n\xd6\xd0\xb9\xfa 5 ns\r\n";
  const std::string lists[] = {
      std::string(kUtf8Lists[0]),
      std::string(kUtf8Lists[1]),
      std::string(kUtf8Lists[3]),
      // the mark, then CR LF lines; full-width and traditional forms normalised
      "\xEF\xBB\xBF中國 4\r\nＡＢＣ\r\n  北京  \r\n\r\n",
      // a bad line in the middle, at the end, at the start
      "中国 1\n北京 2\n人民 x\n银行 4\n",
      "中国 1\r\n北京 2\r\n银行 4\r\n人民 3 n extra",
      "人民 x\n中国\n北京\n",
      gbk,
      // GBK with a line valid in neither
      gbk + "\xff\xfe\r\n" + gbk,
      // the mark, and a line that is not UTF-8
      "\xEF\xBB\xBF中国\n北京\n\xc3\n人民\n",
      // a frequency past 32 bits is clamped
      "中国 99999999999\n北京 0\n",
  };
  for (const std::string& list : lists) {
    const Outcome one = outcomeOf(list, 1);
    for (std::size_t pieces = 2; pieces <= list.size() + 1; ++pieces) {
      SCOPED_TRACE(list + " in " + std::to_string(pieces));
      EXPECT_EQ(outcomeOf(list, pieces), one);
    }
  }
  // What one piece gives, for a few of them.
  EXPECT_NE(outcomeOf(lists[4], 3).error.find("words.txt: line 3 is not `word"), std::string::npos);
  EXPECT_NE(outcomeOf(lists[5], 3).error.find("words.txt: line 4 is not `word"), std::string::npos);
  EXPECT_NE(outcomeOf(gbk + "\xff\xfe\r\n" + gbk, 4).error.find("line 4 is not valid GBK"),
            std::string::npos);
  EXPECT_NE(outcomeOf(lists[9], 4).error.find("line 3 is not valid UTF-8"), std::string::npos);
  EXPECT_EQ(outcomeOf(lists[3], 3).pairs.size(), 3u);
  EXPECT_EQ(outcomeOf(gbk, 3).pairs.size(), 3u);
  EXPECT_EQ(outcomeOf(lists[10], 2).pairs[0].second, UINT32_MAX);
}

}  // namespace
}  // namespace tavrin
