// Query terms: what a user typed into a search box, read as people mean it, as the terms a ranked
// engine (bm25, ts_rank, a Lucene or Xapian query) should look for. People searching Chinese type
// no spaces: `书签有什么作用` means any of 书签, 作用 and the rest, ranked by how many a passage
// holds and how rare they are, not the exact phrase.
//
//   queryTerms(segmenter, "道同是谁 \"北京大学\" iPhone")
//     -> 道 同 是 谁 (pieces), 道同 (joined: a name the dictionary lacks), 北京大学 (phrase),
//        iphone (piece)
//
// The terms, in the order of the text:
//   - Piece: each token of the text in query mode (a word, a character, a number, a Latin word).
//   - Joined: each pair of adjacent single-character pieces, as an exact phrase of the two, so a
//     name the dictionary lacks (道同) ranks the passages that hold it together above those that
//     hold its common characters apart.
//   - Inner: the dictionary words inside a piece of three or more characters (佛教 in 佛教徒), so
//     a passage holding only the shorter word is found too; optional under either rule.
//   - Phrase: text the user put in double quotes, as one exact phrase, cut as a document is.
//   - Prefix: the last piece of the text when it is a Latin word that reads as pinyin and no space
//     follows it (search as you type: `zhoujie` finds zhoujielun); a prefix of that word.
//
// The rule joins them: QueryRule::Any (the default) asks for any term, the ranking favouring the
// passages that hold more and rarer ones, which is what ranked retrieval of typed questions
// wants (the ranked-search benchmark, docs/ranked-search.md); QueryRule::All asks for every piece
// (or its cover of inner words, QueryTerm::covers) and phrase, the joined terms adding to the rank
// only.
//
// Ownership: plain values. Thread safety: queryTerms() uses the segmenter given, which one thread
// uses at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin {

enum class QueryTermKind {
  Piece,   // a token of the typed text in query mode
  Joined,  // two adjacent single-character pieces as one exact phrase
  Inner,   // a dictionary word inside a longer piece
  Phrase,  // text typed in double quotes: one exact phrase
  Prefix,  // the last word typed, as a prefix
};

enum class QueryRule {
  Any,  // any term may match; rank by how many and how rare
  All,  // every piece and phrase must match
};

struct QueryTerm {
  std::string text;  // as typed (for a phrase, the text between the quotes)
  QueryTermKind kind = QueryTermKind::Piece;
  bool required = false;  // under QueryRule::All: this term must match
  // An Inner term inside no other inner word of its piece. Under QueryRule::All a piece that has
  // such terms is found by itself or by all of them (北京大学图书馆 by 北京大学 and 图书馆).
  bool covers = false;
  std::size_t start = 0;  // byte offsets in the typed text
  std::size_t end = 0;
};

// The terms of `typed` (UTF-8) under `rule`; none for text without a token. `options` gives the
// stop words and the character model of the table or index the terms are for; its mode is ignored.
std::vector<QueryTerm> queryTerms(Segmenter& segmenter, std::string_view typed,
                                  QueryRule rule = QueryRule::Any,
                                  const TokenOptions& options = {});

// The name of a rule as bindings take it ("any", "all", also "or", "and"); throws
// tavrin::Error for any other.
QueryRule parseQueryRule(std::string_view name);

}  // namespace tavrin
