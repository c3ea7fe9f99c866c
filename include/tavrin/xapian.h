// tavrin inside Xapian: Chinese words as a Xapian database's terms, in place of the unigrams and
// bigrams of TermGenerator::FLAG_CJK_NGRAM.
//
//   #include <tavrin/xapian.h>              // header-only; link xapian and tavrin
//
//   tavrin::Segmenter segmenter(tavrin::Dictionary::loadDefault());
//   tavrin::xapian::Indexer indexer(segmenter);
//   Xapian::Document document;
//   document.set_data(text);
//   indexer.indexText(document, text);              // postings at tavrin's positions
//   database.add_document(document);
//
//   Xapian::Enquire enquire(database);
//   enquire.set_query(indexer.parseQuery("人民银行 \"发布 公告\""));  // words ANDed, quotes a
//   phrase
//
// Documents are indexed in index mode (the pieces and the colocated words inside them), each token
// a posting at its phrase position (tavrin counts a unit for each Han character and each number or
// letter run), so a word stays findable inside a longer word. Queries are cut in query mode (the
// pieces only; QueryRule::Any, for ranked search, adds the words inside them); a quoted phrase is
// Xapian::Query::OP_PHRASE over its pieces, with the window that their positions span, so 人民 银行
// finds 中国人民银行 (人民 at 2, 银行 at 4). Terms carry the prefix given (Xapian's convention for
// fields: "S" for a subject, say) and tavrin's folded text (simplified, lower case).
//
// The library core does not link Xapian: this header uses Xapian's and tavrin's public APIs only.
//
// Ownership: an Indexer borrows the Segmenter, which must outlive it. Thread safety: as the
// Segmenter, one thread at a time; give each thread its own Segmenter and Indexer (they may share
// one Dictionary).
#pragma once

#include <xapian.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/query.h"
#include "tavrin/tavrin.h"

namespace tavrin::xapian {

// Xapian refuses terms longer than this many bytes; longer tokens (a long pinyin) are left out.
inline constexpr std::size_t kMaxTermBytes = 245;

class Indexer {
 public:
  // `options` are for documents; their mode is set to index mode. Queries use query mode with the
  // same stop words and character model.
  explicit Indexer(Segmenter& segmenter, TokenOptions options = {})
      : segmenter_(segmenter), options_(options) {
    options_.mode = TokenMode::Index;
  }

  // Adds a posting for every index-mode token of `text` (UTF-8) to `document`: the term `prefix` +
  // the token's text at term position `first` + the token's position, each raising the term's
  // within-document frequency by `weight`. Returns the position after the text's last unit, so
  // that a second text of the same document can follow (pass it, plus a gap, as `first`).
  Xapian::termpos indexText(Xapian::Document& document, std::string_view text,
                            const std::string& prefix = std::string(), Xapian::termcount weight = 1,
                            Xapian::termpos first = 1) {
    segmenter_.tokenize(text, options_, tokens_);
    Xapian::termpos end = first;
    std::string term = prefix;
    for (const Token& t : tokens_) {
      if (prefix.size() + t.text.size() > kMaxTermBytes) continue;
      term.resize(prefix.size());
      term.append(t.text);
      const Xapian::termpos position = first + t.position;
      document.add_posting(term, position, weight);
      if (position + 1 > end) end = position + 1;
    }
    // A Han piece spans its characters: the next text starts after them.
    if (!tokens_.empty()) {
      const Token& last = tokens_.back();
      end = std::max(end, first + last.position + unitsOf(last));
    }
    return end;
  }

  // The query for what a user typed. QueryRule::All (the default): the words outside double quotes
  // (their pieces in query mode) combined with OP_AND, so every one must occur, and each quoted
  // stretch a phrase (OP_PHRASE of its pieces) that must occur too. QueryRule::Any, for ranked
  // search of typed questions: OP_OR of the pieces, the dictionary words inside and across them
  // (their tokens in index mode, each distinct term once), each two adjacent single-character
  // pieces as a phrase (a name the dictionary lacks ranks the documents that hold it whole above
  // those that hold its characters apart), and the quoted phrases; Xapian's weighting then ranks
  // by how many and how rare. An unclosed quote runs to the end of the text. Text with no token
  // gives the empty Query, which matches nothing.
  Xapian::Query parseQuery(std::string_view text, const std::string& prefix = std::string(),
                           QueryRule rule = QueryRule::All) {
    std::vector<Xapian::Query> parts;
    std::vector<std::string> seen;  // the terms of QueryRule::Any so far, each once
    bool quoted = false;
    std::size_t from = 0;
    while (from <= text.size()) {
      std::size_t quote = text.find('"', from);
      if (quote == std::string_view::npos) quote = text.size();
      const std::string_view stretch = text.substr(from, quote - from);
      if (quoted) {
        Xapian::Query phrase = phraseOf(stretch, prefix);
        if (!phrase.empty()) parts.push_back(phrase);
      } else if (rule == QueryRule::All) {
        appendPieces(stretch, prefix, parts);
      } else {
        appendRankedTerms(stretch, prefix, seen, parts);
      }
      quoted = !quoted;
      from = quote + 1;
    }
    if (parts.empty()) return Xapian::Query();
    if (parts.size() == 1) return parts.front();
    return Xapian::Query(rule == QueryRule::All ? Xapian::Query::OP_AND : Xapian::Query::OP_OR,
                         parts.begin(), parts.end());
  }

 private:
  // The units a token spans: a Han token its characters; a number or letter run one.
  static Xapian::termpos unitsOf(const Token& t) {
    if (t.kind == TokenKind::Number || t.kind == TokenKind::Latin) return 1;
    return static_cast<Xapian::termpos>(t.charEnd - t.charStart);
  }

  TokenOptions queryOptions() const {
    TokenOptions query = options_;
    query.mode = TokenMode::Query;
    query.wholeRuns = false;
    query.pinyin = false;
    return query;
  }

  void appendPieces(std::string_view text, const std::string& prefix,
                    std::vector<Xapian::Query>& out) {
    segmenter_.tokenize(text, queryOptions(), tokens_);
    for (const Token& t : tokens_) {
      if (prefix.size() + t.text.size() > kMaxTermBytes) continue;
      out.emplace_back(prefix + std::string(t.text), 1, t.position + 1);
    }
  }

  void appendRankedTerms(std::string_view text, const std::string& prefix,
                         std::vector<std::string>& seen, std::vector<Xapian::Query>& out) {
    TokenOptions words = queryOptions();
    words.mode = TokenMode::Index;
    segmenter_.tokenize(text, words, tokens_);
    for (const Token& t : tokens_) {
      std::string term = prefix + std::string(t.text);
      if (term.size() > kMaxTermBytes || std::find(seen.begin(), seen.end(), term) != seen.end()) {
        continue;
      }
      out.emplace_back(term, 1, t.position + 1);
      seen.push_back(std::move(term));
    }
    segmenter_.tokenize(text, queryOptions(), tokens_);
    for (std::size_t i = 1; i < tokens_.size(); ++i) {
      const Token& a = tokens_[i - 1];
      const Token& b = tokens_[i];
      if (a.kind != TokenKind::Character || b.kind != TokenKind::Character ||
          b.position != a.position + 1) {
        continue;
      }
      const Xapian::Query pair[] = {Xapian::Query(prefix + std::string(a.text), 1, a.position + 1),
                                    Xapian::Query(prefix + std::string(b.text), 1, b.position + 1)};
      out.emplace_back(Xapian::Query::OP_PHRASE, pair, pair + 2, 2);
    }
  }

  Xapian::Query phraseOf(std::string_view text, const std::string& prefix) {
    segmenter_.tokenize(text, queryOptions(), tokens_);
    std::vector<Xapian::Query> terms;
    for (const Token& t : tokens_) {
      if (prefix.size() + t.text.size() > kMaxTermBytes) continue;
      terms.emplace_back(prefix + std::string(t.text), 1, t.position + 1);
    }
    if (terms.empty()) return Xapian::Query();
    if (terms.size() == 1) return terms.front();
    // The terms in order within the positions they span in the query: tavrin's positions leave
    // room for the characters of each piece.
    const Xapian::termcount window = tokens_.back().position - tokens_.front().position + 1;
    return Xapian::Query(Xapian::Query::OP_PHRASE, terms.begin(), terms.end(), window);
  }

  Segmenter& segmenter_;
  TokenOptions options_;
  Tokens tokens_;
};

// The same as Indexer(segmenter).indexText(...) and Indexer(segmenter).parseQuery(...), for a
// single call.
inline Xapian::termpos indexText(Segmenter& segmenter, Xapian::Document& document,
                                 std::string_view text, const std::string& prefix = std::string(),
                                 Xapian::termcount weight = 1, Xapian::termpos first = 1) {
  return Indexer(segmenter).indexText(document, text, prefix, weight, first);
}

inline Xapian::Query parseQuery(Segmenter& segmenter, std::string_view text,
                                const std::string& prefix = std::string(),
                                QueryRule rule = QueryRule::All) {
  return Indexer(segmenter).parseQuery(text, prefix, rule);
}

}  // namespace tavrin::xapian
