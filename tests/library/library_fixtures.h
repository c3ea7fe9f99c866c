// The dictionary that the library tests share: a small word list built once per test run into a
// temporary folder with buildDictionary, then loaded through the public API; and the way the token
// tests write tokens down.
#pragma once

#include <string>
#include <vector>

#include "tavrin/tavrin.h"
#include "temp_dir.h"

namespace tavrin::test {

inline constexpr const char* kLibraryWords =
    "中国\n人民\n银行\n人民银行\n中国人民银行\n发布\n公告\n发布公告\n研究\n研究生\n生命\n起源\n"
    "播放\n播放器\n今天\n天气\n很好\n";

inline const Dictionary& fixtureDictionary() {
  static const TempDir folder;
  static const Dictionary dictionary = [] {
    buildDictionary(kLibraryWords, folder.path());
    return Dictionary::load(folder.path());
  }();
  return dictionary;
}

// One token as "text/kind/position", with a leading "+" when it is colocated.
inline std::string describe(const Token& t) {
  return std::string(t.colocated ? "+" : "") + std::string(t.text) + "/" + tokenKindName(t.kind) +
         "/" + std::to_string(t.position);
}

inline std::vector<std::string> describeAll(const Tokens& tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) out.push_back(describe(t));
  return out;
}

// What a search engine does with the two modes: a query, tokenised in query mode (with the other
// options of `index`), matches a document tokenised with `index` as a phrase when each of its
// tokens occurs in the document as far from the first as it is in the query.
inline bool phraseMatches(Segmenter& segmenter, const TokenOptions& index,
                          const std::string& document, const std::string& query) {
  TokenOptions queryOptions = index;
  queryOptions.mode = TokenMode::Query;
  const Tokens doc = segmenter.tokenize(document, index);
  const Tokens words = segmenter.tokenize(query, queryOptions);
  if (words.empty()) return false;
  for (const Token& first : doc) {
    if (first.text != words[0].text) continue;
    bool all = true;
    for (std::size_t k = 1; k < words.size() && all; ++k) {
      const uint32_t wanted = first.position + (words[k].position - words[0].position);
      bool found = false;
      for (const Token& t : doc) found = found || (t.text == words[k].text && t.position == wanted);
      all = found;
    }
    if (all) return true;
  }
  return false;
}

}  // namespace tavrin::test
