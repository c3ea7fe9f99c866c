// Search through tokens with the shipped dictionary: every dictionary word that a document holds is
// found by a query for it, whatever the pieces around it are; phrases of two adjacent words; and
// phrases whose text the document does not hold. The searches go through a small phrase matcher
// that does what FTS5 does with the tavrin tokenizer (sqlite/unit_positions.h): the document holds
// its index tokens at their positions and every Han character at its own position, and the
// query's tokens (query mode) must each occur as far from the first as they are in the query.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "phrase_corpus.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

using test::Line;
using test::lineOf;
using test::Occurrence;
using test::toUtf8;
using test::unitsOf;

constexpr TokenOptions kIndex{TokenMode::Index, false};
constexpr TokenOptions kQuery{TokenMode::Query, false};

const Dictionary& shippedDictionary() {
  static const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  return dictionary;
}

bool isHan(TokenKind kind) {
  return kind == TokenKind::Word || kind == TokenKind::Stretch || kind == TokenKind::Character ||
         kind == TokenKind::Run;
}

// The characters of a UTF-8 text.
std::vector<std::string> charactersOf(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.emplace_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// A document's index tokens, as the texts at each position, with each character of its Han
// pieces at its own position, as the FTS5 tokenizer adds them.
class IndexedDocument {
 public:
  IndexedDocument(Segmenter& segmenter, const std::string& text) {
    for (const Token& t : segmenter.tokenize(text, kIndex)) {
      at_[std::string(t.text)].insert(t.position);
      if (t.colocated || !isHan(t.kind)) continue;
      uint32_t position = t.position;
      for (const std::string& c : charactersOf(t.text)) at_[c].insert(position++);
    }
  }

  // The query's tokens as the FTS5 tokenizer gives them: a two-character run that is no word,
  // and a stretch, as their characters.
  bool matches(Segmenter& segmenter, const std::string& query) const {
    std::vector<std::pair<std::string, uint32_t>> words;
    for (const Token& t : segmenter.tokenize(query, kQuery)) {
      const bool noWord = t.kind == TokenKind::Stretch ||
                          (t.kind == TokenKind::Run && !shippedDictionary().contains(t.text));
      if (!noWord) {
        words.emplace_back(t.text, t.position);
        continue;
      }
      uint32_t position = t.position;
      for (const std::string& c : charactersOf(t.text)) words.emplace_back(c, position++);
    }
    if (words.empty()) return false;
    const auto first = at_.find(words[0].first);
    if (first == at_.end()) return false;
    for (const uint32_t start : first->second) {
      bool all = true;
      for (std::size_t k = 1; k < words.size() && all; ++k) {
        const auto other = at_.find(words[k].first);
        const uint32_t wanted = start + words[k].second - words[0].second;
        all = other != at_.end() && other->second.count(wanted) != 0;
      }
      if (all) return true;
    }
    return false;
  }

 private:
  std::unordered_map<std::string, std::set<uint32_t>> at_;
};

TEST(FindableWords, WordsAcrossPiecesAndInsideLongWords) {
  struct Search {
    std::string document, query;
    bool found;
  };
  const Search searches[] = {
      // Words that overlap two pieces of the longest match.
      {"为生产力的发展", "生产力", true},
      {"附图片一张", "图片", true},
      {"各方面都很好", "方面", true},
      {"这台笔记本电脑很轻", "笔记本", true},
      {"这台笔记本电脑很轻", "电脑", true},
      // Words inside a long word that the inner scan of segment() cuts away.
      {"这样做不合理", "合理", true},
      {"中央委员会的决定", "委员会", true},
      {"中央委员会的决定", "中央委员会", true},
      // Phrases of adjacent pieces, and of words inside and across pieces.
      {"国家技术鉴定", "国家技术鉴定", true},
      {"国家技术鉴定", "国家 技术鉴定", true},
      {"中央委员会的决定", "委员会的决定", true},
      {"为生产力的发展", "生产力 的", true},
      // Parts of one piece, parts that straddle pieces, split wherever the user likes.
      {"国家技术鉴定", "技术 鉴定", true},
      {"国家技术鉴定", "技术鉴定", true},
      {"中国人民银行发布公告", "人民 银行", true},
      {"中国人民银行发布公告", "中国人 民银行", true},
      {"中国人民银行发布公告", "银行发", true},
      {"因为生产力的发展", "为生产力", true},
      {"这台笔记本电脑很轻", "记本电脑", true},
      {"这台笔记本电脑很轻", "本电", true},
      // Separators between runs are not text: a phrase goes across them, as in every engine.
      {"中国，人民", "中国 人民", true},
      {"mp3播放器", "mp3 播放器", true},
      // Text that is not there.
      {"为生产力的发展", "生产 发展", false},
      {"这台笔记本电脑很轻", "台 很轻", false},
      {"中央委员会的决定", "中央 决定", false},
      {"工作电视电话会议", "工作会议", false},
      {"工作电视电话会议", "工作 会议", false},
      {"中国人民银行发布公告", "中国 发布", false},
      {"中国人民银行发布公告", "中国 银行", false},
      {"中国人民银行发布公告", "人民 发布", false},
      {"中国 a 人民", "中国 人民", false},
  };
  Segmenter segmenter(shippedDictionary());
  for (const Search& s : searches) {
    SCOPED_TRACE(s.document + " / " + s.query);
    EXPECT_EQ(IndexedDocument(segmenter, s.document).matches(segmenter, s.query), s.found);
  }
}

// Every dictionary word of a document, and every two adjacent ones as a phrase (typed with a space
// between them or without), is found; a phrase of two words that are not adjacent is found only
// where its text occurs.
TEST(FindableWords, EveryDictionaryWordOfADocumentIsFound) {
  const std::vector<std::string> lines = test::realAndGeneratedLines(shippedDictionary());
  ASSERT_GT(lines.size(), 2000u);
  Segmenter segmenter(shippedDictionary());
  std::size_t words = 0, pairs = 0, absent = 0;
  std::vector<std::string> missed, falselyFound;
  const auto note = [](std::vector<std::string>& list, const std::string& text,
                       const std::string& query) {
    if (list.size() < 10)
      list.push_back(text + " / " + query);
    else
      list.back() = "...";
  };
  std::mt19937 rng(23);
  for (const std::string& text : lines) {
    const Line line = lineOf(text);
    const std::string units = unitsOf(line);
    const IndexedDocument document(segmenter, text);
    const std::vector<Occurrence> found = test::wordsOf(shippedDictionary(), line);
    std::map<std::size_t, std::vector<Occurrence>> byStart;
    for (const Occurrence& o : found) byStart[o.start].push_back(o);
    const auto wordText = [&](const Occurrence& o) {
      return toUtf8(line.text.substr(o.start, o.end - o.start));
    };
    for (const Occurrence& o : found) {
      ++words;
      if (!document.matches(segmenter, wordText(o))) note(missed, text, wordText(o));
      for (const Occurrence& next : byStart[o.end]) {
        ++pairs;
        for (const std::string& query :
             {wordText(o) + " " + wordText(next), wordText(o) + wordText(next)}) {
          if (!document.matches(segmenter, query)) note(missed, text, query);
        }
      }
      // Two words of the line that are not adjacent, as a phrase: found only where their text,
      // joined, occurs.
      const Occurrence& other =
          found[std::uniform_int_distribution<std::size_t>(0, found.size() - 1)(rng)];
      if (units.find(wordText(o) + wordText(other)) == std::string::npos) {
        ++absent;
        for (const std::string& query :
             {wordText(o) + " " + wordText(other), wordText(o) + wordText(other)}) {
          if (document.matches(segmenter, query)) note(falselyFound, text, query);
        }
      }
    }
  }
  std::printf("%zu lines: %zu words, %zu adjacent pairs, %zu absent pairs\n", lines.size(), words,
              pairs, absent);
  EXPECT_GT(pairs, 5000u);
  EXPECT_GT(absent, 5000u);
  EXPECT_EQ(missed, std::vector<std::string>{});
  EXPECT_EQ(falselyFound, std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrin
