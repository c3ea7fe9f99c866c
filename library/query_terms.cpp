/*
 * Turns what a user typed into a list of query terms, each with its kind, its byte range in the
 * typed text and whether it is required. queryTerms() cuts the text at double quotes and feeds the
 * parts in order to one TermList, which runs the segmenter over each part. Every term passes
 * through add(), which drops repeats and may upgrade an earlier term. Terms are marked required
 * only under QueryRule::All.
 */
#include <tavrin/errors.h>
#include <tavrin/query.h>

#include <string>
#include <unordered_map>

#include "segmenter/pinyin_syllables.h"

namespace tavrin {
namespace {

bool isHan(TokenKind kind) {
  return kind == TokenKind::Word || kind == TokenKind::Stretch || kind == TokenKind::Character ||
         kind == TokenKind::Run;
}

// Holds a reference to the segmenter and a view of the typed text, so both must outlive it; the
// terms own copies of their text.
class TermList {
 public:
  TermList(Segmenter& segmenter, std::string_view typed, QueryRule rule,
           const TokenOptions& options)
      : segmenter_(segmenter), typed_(typed), rule_(rule), options_(options) {
    // These three settings override the caller's; the other options pass through unchanged.
    options_.mode = TokenMode::Query;
    options_.pinyin = false;
    options_.wholeRuns = false;
  }

  // Text outside quotes: [from, to) of the typed text.
  void addUnquoted(std::size_t from, std::size_t to) {
    const std::string_view span = typed_.substr(from, to - from);
    struct Seen {
      std::size_t start, end;
      TokenKind kind;
      std::size_t characters;
    };
    // Collected before any term is added: the loop below needs to know which piece is last, and
    // addInner() runs the same segmenter again.
    std::vector<Seen> pieces;
    segmenter_.forEachToken(span, options_, [&](const Token& t) {
      // Token offsets count from the start of the span, so `from` takes them back into the typed
      // text.
      pieces.push_back(Seen{from + t.start, from + t.end, t.kind, t.charEnd - t.charStart});
      return true;
    });
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const Seen& p = pieces[i];
      // Only a piece that touches the end of the whole text may still be half typed: in "ni hao" a
      // piece [3, 6) qualifies, but after a trailing space the size is 7 and it does not.
      const bool last = i + 1 == pieces.size() && p.end == typed_.size();
      if (last && p.kind == TokenKind::Latin && readsAsPinyin(folded(p.start, p.end))) {
        add(p.start, p.end, QueryTermKind::Prefix, true);
      } else {
        add(p.start, p.end, QueryTermKind::Piece, true);
      }
      if (isHan(p.kind) && p.characters >= 3) addInner(p.start, p.end);
      // Equal offsets mean nothing, not even a space, stood between the two characters.
      if (i > 0 && p.kind == TokenKind::Character && pieces[i - 1].kind == TokenKind::Character &&
          pieces[i - 1].end == p.start) {
        add(pieces[i - 1].start, p.end, QueryTermKind::Joined, false);
      }
    }
  }

  void addPhrase(std::size_t from, std::size_t to) {
    bool any = false;
    segmenter_.forEachToken(typed_.substr(from, to - from), options_, [&](const Token&) {
      any = true;
      // One token is enough to show the quotes hold something to search for, so the pass stops
      // here; empty quotes add no term.
      return false;
    });
    if (any) add(from, to, QueryTermKind::Phrase, true);
  }

  std::vector<QueryTerm> take() { return std::move(terms_); }

 private:
  // The words inside the piece [start, end) but the piece itself, as index mode lists them; those
  // inside no other of them are its cover.
  void addInner(std::size_t start, std::size_t end) {
    TokenOptions index = options_;
    index.mode = TokenMode::Index;
    const std::string_view piece = typed_.substr(start, end - start);
    std::vector<std::pair<std::size_t, std::size_t>> words;
    segmenter_.forEachToken(piece, index, [&](const Token& t) {
      if (t.colocated && t.kind == TokenKind::Word && !(t.start == 0 && t.end == piece.size())) {
        words.emplace_back(start + t.start, start + t.end);
      }
      return true;
    });
    for (const auto& [s, e] : words) {
      // With words [0, 6), [3, 6) and [6, 12), the second lies inside the first and is no cover;
      // the other two are. The inequality keeps a word from counting as inside itself.
      bool inside = false;
      for (const auto& [os, oe] : words) {
        inside = inside || (os <= s && e <= oe && (os != s || oe != e));
      }
      add(s, e, QueryTermKind::Inner, false, !inside);
    }
  }

  std::string folded(std::size_t start, std::size_t end) {
    std::string out(typed_.substr(start, end - start));
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }

  void add(std::size_t start, std::size_t end, QueryTermKind kind, bool required,
           bool covers = false) {
    std::string text(typed_.substr(start, end - start));
    // One term per text and kind class: a repeated word adds nothing to what a query finds.
    const std::string key = (kind == QueryTermKind::Phrase ? "\"" : "") + text;
    // terms_.size() is the place the push_back below will fill, so nothing may be added to terms_
    // in between.
    const auto [found, added] = seen_.emplace(key, terms_.size());
    if (!added) {
      // A word typed again as a piece is required although it came first as an inner word.
      QueryTerm& earlier = terms_[found->second];
      if (rule_ == QueryRule::All && required && !earlier.required) {
        earlier.required = true;
        earlier.kind = kind;
        earlier.covers = false;
      }
      return;
    }
    terms_.push_back(
        QueryTerm{std::move(text), kind, rule_ == QueryRule::All && required, covers, start, end});
  }

  Segmenter& segmenter_;
  std::string_view typed_;
  QueryRule rule_;
  TokenOptions options_;
  std::vector<QueryTerm> terms_;
  std::unordered_map<std::string, std::size_t> seen_;  // a term's key: its place in terms_
};

}  // namespace

std::vector<QueryTerm> queryTerms(Segmenter& segmenter, std::string_view typed, QueryRule rule,
                                  const TokenOptions& options) {
  TermList terms(segmenter, typed, rule, options);
  // Double quotes mark exact phrases; a quote left open runs to the end of the text.
  std::size_t at = 0;
  while (at < typed.size()) {
    const std::size_t open = typed.find('"', at);
    if (open == std::string_view::npos) {
      terms.addUnquoted(at, typed.size());
      break;
    }
    if (open > at) terms.addUnquoted(at, open);
    std::size_t close = typed.find('"', open + 1);
    // An open quote makes `at` one past the size below, which ends the loop.
    if (close == std::string_view::npos) close = typed.size();
    terms.addPhrase(open + 1, close);
    at = close + 1;
  }
  return terms.take();
}

QueryRule parseQueryRule(std::string_view name) {
  if (name == "any" || name == "or") return QueryRule::Any;
  if (name == "all" || name == "and") return QueryRule::All;
  throw Error("unknown query rule '" + std::string(name) +
              "': the rules are 'any' (or 'or') and 'all' (or 'and')");
}

}  // namespace tavrin
