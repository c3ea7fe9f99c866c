// Search through tokens with the shipped dictionary: every dictionary word that a document holds is
// found by a query for it, whatever the pieces around it are; phrases of two adjacent words; and
// phrases whose text the document does not hold. The searches go through a small phrase matcher
// that does what FTS5 does with the two modes: the query's tokens (query mode) must occur in the
// document's tokens (index mode) at consecutive positions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

constexpr TokenOptions kIndex{TokenMode::Index, false};
constexpr TokenOptions kQuery{TokenMode::Query, false};

const Dictionary& shippedDictionary() {
  static const Dictionary dictionary = Dictionary::load(TAVRIN_DIC_DIR);
  return dictionary;
}

// A document's index tokens, as the texts at each position.
class IndexedDocument {
 public:
  IndexedDocument(Segmenter& segmenter, const std::string& text) {
    for (const Token& t : segmenter.tokenize(text, kIndex)) {
      at_[std::string(t.text)].insert(t.position);
    }
  }

  bool matches(Segmenter& segmenter, const std::string& query) const {
    std::vector<std::string> words;
    for (const Token& t : segmenter.tokenize(query, kQuery)) words.emplace_back(t.text);
    if (words.empty()) return false;
    const auto first = at_.find(words[0]);
    if (first == at_.end()) return false;
    for (const uint32_t start : first->second) {
      bool all = true;
      for (std::size_t k = 1; k < words.size() && all; ++k) {
        const auto other = at_.find(words[k]);
        all = other != at_.end() && other->second.count(start + static_cast<uint32_t>(k)) != 0;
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
      // Text that is not there.
      {"为生产力的发展", "生产 发展", false},
      {"这台笔记本电脑很轻", "台 很轻", false},
      {"中央委员会的决定", "中央 决定", false},
  };
  Segmenter segmenter(shippedDictionary());
  for (const Search& s : searches) {
    SCOPED_TRACE(s.document + " / " + s.query);
    EXPECT_EQ(IndexedDocument(segmenter, s.document).matches(segmenter, s.query), s.found);
  }
}

// The normalised text of a line as code points, with the runs of Han characters marked.
struct Line {
  std::u32string text;
  std::vector<bool> han;
};

std::u32string toUtf32(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (std::size_t k = 1; k < n && i + k < s.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out += cp;
    i += n;
  }
  return out;
}

std::string toUtf8(std::u32string_view s) {
  std::string out;
  for (const char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

Line lineOf(const std::string& text) {
  Line line{toUtf32(normalise(text)), {}};
  for (const char32_t c : line.text) line.han.push_back(c >= 0x4E00 && c <= 0x9FA5);
  return line;
}

// A dictionary word occurring in a line: code points [start, end), inside one Han run that the
// splitter does not cut (the first 38 characters of each run).
struct Occurrence {
  std::size_t start, end;
};

std::vector<Occurrence> wordsOf(const Line& line) {
  std::vector<Occurrence> out;
  std::size_t runStart = 0;
  for (std::size_t i = 0; i < line.text.size(); ++i) {
    if (!line.han[i]) continue;
    if (i == 0 || !line.han[i - 1]) runStart = i;
    for (std::size_t length = 2; length <= 12 && i + length <= line.text.size(); ++length) {
      if (!line.han[i + length - 1] || i + length - runStart > 38) break;
      if (shippedDictionary().contains(toUtf8(line.text.substr(i, length)))) {
        out.push_back({i, i + length});
      }
    }
  }
  return out;
}

std::vector<std::string> realAndGeneratedLines() {
  std::vector<std::string> lines;
  // The shipped sample, and the first lines of the file named in TAVRIN_TEXT when it is set (for a
  // run over a larger corpus, such as bench/make-corpus prose).
  const char* more = std::getenv("TAVRIN_TEXT");
  for (const char* path : {TAVRIN_SAMPLE_TEXT, more}) {
    if (path == nullptr) continue;
    std::ifstream in(path);
    std::string line;
    for (int n = 0; n < 2000 && std::getline(in, line); ++n) lines.push_back(line);
  }
  // Generated: dictionary words of the real lines strung together at random, so that words meet
  // in combinations that real text seldom has.
  std::vector<std::string> words;
  for (const std::string& l : lines) {
    const Line line = lineOf(l);
    for (const Occurrence& o : wordsOf(line)) {
      words.push_back(toUtf8(line.text.substr(o.start, o.end - o.start)));
    }
  }
  std::mt19937 rng(19);
  std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1), count(2, 8);
  for (int n = 0; n < 2000 && !words.empty(); ++n) {
    std::string text;
    for (std::size_t k = count(rng); k > 0; --k) text += words[pick(rng)];
    lines.push_back(text);
  }
  return lines;
}

TEST(FindableWords, EveryDictionaryWordOfADocumentIsFound) {
  const std::vector<std::string> lines = realAndGeneratedLines();
  ASSERT_GT(lines.size(), 2000u);
  Segmenter segmenter(shippedDictionary());
  std::size_t words = 0, pairs = 0, pairsFound = 0, absent = 0, absentFound = 0;
  std::mt19937 rng(23);
  for (const std::string& text : lines) {
    const Line line = lineOf(text);
    const IndexedDocument document(segmenter, text);
    const std::vector<Occurrence> found = wordsOf(line);
    std::map<std::size_t, std::vector<Occurrence>> byStart;
    for (const Occurrence& o : found) byStart[o.start].push_back(o);
    const auto wordText = [&](const Occurrence& o) {
      return toUtf8(line.text.substr(o.start, o.end - o.start));
    };
    for (const Occurrence& o : found) {
      ++words;
      EXPECT_TRUE(document.matches(segmenter, wordText(o))) << text << " / " << wordText(o);
      for (const Occurrence& next : byStart[o.end]) {
        ++pairs;
        pairsFound += document.matches(segmenter, wordText(o) + " " + wordText(next));
      }
      // Two words of the line that are not adjacent, as a phrase: found only where their text,
      // joined, occurs.
      const Occurrence& other =
          found[std::uniform_int_distribution<std::size_t>(0, found.size() - 1)(rng)];
      const std::string joined = wordText(o) + wordText(other);
      if (toUtf8(line.text).find(joined) == std::string::npos) {
        ++absent;
        absentFound += document.matches(segmenter, wordText(o) + " " + wordText(other));
      }
    }
  }
  std::printf("%zu words found; adjacent pairs found %zu of %zu; absent phrases found %zu of %zu\n",
              words, pairsFound, pairs, absentFound, absent);
  // A phrase is found where its parts start in consecutive pieces (include/tavrin/tavrin.h), so
  // pairs inside one piece, and text whose second part starts inside a longer piece, are the
  // known misses and false finds; these floors hold them where the rule puts them.
  EXPECT_GE(pairsFound * 100, pairs * 85);
  EXPECT_LE(absentFound * 100, absent * 8);
}

}  // namespace
}  // namespace tavrin
