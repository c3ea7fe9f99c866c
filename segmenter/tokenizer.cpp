#include "segmenter/tokenizer.h"

#include <limits>

#include "dictionary/prefix_hashes.h"
#include "segmenter/classes.h"
#include "segmenter/prefix_lookup.h"
#include "segmenter/splitter.h"
#include "segmenter/token_runs.h"
#include "segmenter/word_scan.h"

namespace tavrin {

static_assert(kMaxRunLength <= kMaxMaskedRun, "a Han run's words are found all at once");

namespace {

// Builds the tokens of the runs of one text; `position` is the position of the next piece, kept by
// the caller from one run to the next.
class TokenWriter {
 public:
  TokenWriter(const DictionaryTable& dictionary, const TokenOptions& options,
              std::vector<TokenSpan>& out, std::vector<std::u16string_view>& longWords,
              uint32_t& position)
      : dictionary_(dictionary),
        index_(options.mode == TokenMode::Index),
        wholeRuns_(options.wholeRuns && options.mode == TokenMode::Index),
        byPath_(!dictionary.weights.empty()),
        out_(out),
        longWords_(longWords),
        position_(position) {}

  void addRun(std::u16string_view text, const RunSpan& r) {
    const std::size_t length = r.end - r.start;
    switch (r.cls) {
      case CLASS_NUMBER:
        piece(r.start, r.end, TokenKind::Number);
        return;
      case CLASS_LATIN:
        piece(r.start, r.end, TokenKind::Latin);
        return;
      case CLASS_WIDE_HAN:
        addWideHanRun(r.start, r.end);
        return;
      default:
        break;
    }
    if (length == 1) {
      piece(r.start, r.end, TokenKind::Character);
      return;
    }
    if (length == 2) {
      const uint32_t position = position_;
      piece(r.start, r.end, TokenKind::Run);
      // Through the fast lookup: a Han run holds no spaces, so this is hmx's answer.
      if (index_ && longestWordPrefix(dictionary_, text.substr(r.start, 2)) == 0) {
        characters(r.start, r.end, position);
      }
      return;
    }
    addLongHanRun(text.substr(r.start, length), r.start);
  }

 private:
  void piece(std::size_t start, std::size_t end, TokenKind kind) {
    out_.push_back(TokenSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(end), kind, false,
                             position_++});
  }
  void colocated(std::size_t start, std::size_t end, TokenKind kind, uint32_t position) {
    out_.push_back(
        TokenSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(end), kind, true, position});
  }
  // Index mode: each character of a stretch that no word covers, findable by itself.
  void characters(std::size_t start, std::size_t end, uint32_t position) {
    for (std::size_t c = start; c < end; ++c) colocated(c, c + 1, TokenKind::Character, position);
  }
  // The pieces of a Han run of three or more characters: forward longest match, as segment()'s
  // first scan finds them, with every gap that no word covers as a stretch (two or more characters)
  // or a single character.
  std::size_t cutPieces(const RunWords& words, std::u16string_view run) {
    std::size_t count = 0;
    std::size_t covered = 0;
    const auto add = [&](std::size_t start, std::size_t end, TokenKind kind) {
      pieces_[count++] = Piece{static_cast<uint8_t>(start), static_cast<uint8_t>(end), kind};
      covered = end;
    };
    const auto fillGap = [&](std::size_t upTo) {
      if (upTo == covered) return;
      add(covered, upTo, upTo - covered == 1 ? TokenKind::Character : TokenKind::Stretch);
    };
    const auto offset = [&](std::u16string_view s) {
      return static_cast<std::size_t>(s.data() - run.data());
    };
    scanWords(
        words, run, longWords_,
        [&](std::u16string_view s) {
          fillGap(offset(s));
          add(offset(s), offset(s) + s.size(), TokenKind::Stretch);
        },
        [&](std::u16string_view w) {
          fillGap(offset(w));
          add(offset(w), offset(w) + w.size(), TokenKind::Word);
        });
    fillGap(run.size());
    return count;
  }

  // Han characters outside the Basic Multilingual Plane, which no dictionary word holds: one is a
  // Character piece; more are a Stretch, whose characters (two code units each) index mode gives
  // one by one as well.
  void addWideHanRun(std::size_t start, std::size_t end) {
    if (end - start == 2) {
      piece(start, end, TokenKind::Character);
      return;
    }
    const uint32_t position = position_;
    piece(start, end, TokenKind::Stretch);
    if (!index_) return;
    for (std::size_t c = start; c < end; c += 2) {
      colocated(c, c + 2, TokenKind::Character, position);
    }
  }

  // The pieces of a Han run by the most probable path through its words, with, in index mode,
  // every dictionary word that occurs in the run (addLongHanRun). route_[i] is the largest sum of
  // word weights (log probabilities, dictionary/word_weights.h) over the ways to cut run[i..n) into
  // words, each step a word that starts at i or a single character, which counts when it is a
  // dictionary word or when no longer word starts at i (with the weight of frequency 1). Equal sums
  // go to the longer word. A piece of one character is a Character, a longer one a Word (the run
  // has three or more characters; addRun cuts shorter ones).
  // A Han run is of the Basic Multilingual Plane (segmenter/token_runs.h), so each character is one
  // code unit. pathMasks_ and weights_ hold the run's words (segmenter/word_masks.h, pathWords).
  void addByPath(std::size_t n, std::size_t base) {
    const double unknown = dictionary_.weights.unknown();
    route_[n] = 0;
    for (std::size_t i = n; i-- > 0;) {
      const uint32_t all = pathMasks_[i];
      uint32_t longer = all & ~3u;
      const double* weights = weights_[i];
      double best = (all & 2u) != 0 ? weights[1] + route_[i + 1]
                    : longer == 0   ? unknown + route_[i + 1]
                                    : -std::numeric_limits<double>::infinity();
      std::size_t bestEnd = i + 1;
      for (; longer != 0; longer &= longer - 1) {
        const auto length = static_cast<std::size_t>(__builtin_ctz(longer));
        const double w = weights[length] + route_[i + length];
        if (w >= best) {
          best = w;
          bestEnd = i + length;
        }
      }
      route_[i] = best;
      next_[i] = static_cast<uint8_t>(bestEnd);
    }
    for (std::size_t i = 0; i < n;) {
      const std::size_t end = next_[i];
      addPiece(i, end, end - i == 1 ? TokenKind::Character : TokenKind::Word, base);
      i = end;
    }
  }

  // The piece run[start, end), and in index mode the words at its characters but the piece itself
  // (bits of pathMasks_), longest first, as the words inside a long word have always been listed.
  [[gnu::always_inline]] void addPiece(std::size_t start, std::size_t end, TokenKind kind,
                                       std::size_t base) {
    const uint32_t position = position_;
    piece(base + start, base + end, kind);
    if (!index_) return;
    for (std::size_t q = start; q < end; ++q) {
      for (uint32_t lengths = pathMasks_[q] & ~3u; lengths != 0;) {
        const std::size_t length = 31 - static_cast<std::size_t>(__builtin_clz(lengths));
        lengths &= ~(1u << length);
        if (q == start && q + length == end) continue;  // the piece itself
        colocated(base + q, base + q + length, TokenKind::Word, position);
      }
    }
  }

  // Index mode gives every dictionary word that occurs in the run, each at the position of the
  // piece that holds its first character, so that a word is found whichever way the pieces fell.
  // The run has three or more characters.
  void addLongHanRun(std::u16string_view run, std::size_t base) {
    if (wholeRuns_) {
      colocated(base, base + run.size(), TokenKind::Run, position_);
    }
    if (byPath_) {
      // One lookup of every prefix, single characters included, gives both the words the index
      // lists and the path's weights. A Han run is maskable: it holds no space and is short.
      pathWords(dictionary_, run, pathMasks_, weights_);
      if (!index_ && run.size() <= kMaxCandidateLength && (pathMasks_[0] >> run.size() & 1) != 0) {
        // A query that is a dictionary word as a whole stays one piece, which the index holds
        // wherever the word occurs, though the path may cut the word itself into more probable
        // parts (学人 as 学 人), which a document that holds it inside other pieces lacks.
        addPiece(0, run.size(), TokenKind::Word, base);
      } else {
        addByPath(run.size(), base);
      }
      return;
    }
    longWords_.clear();
    const RunWords words(dictionary_, run);
    const std::size_t count = cutPieces(words, run);
    for (std::size_t i = 0; i < count; ++i) {
      const Piece& p = pieces_[i];
      const uint32_t position = position_;
      piece(base + p.start, base + p.end, p.kind);
      if (!index_) continue;
      if (p.kind == TokenKind::Stretch) {
        characters(base + p.start, base + p.end, position);
        continue;
      }
      for (std::size_t q = p.start; q < p.end; ++q) {
        // Longest first, as the words inside a long word have always been listed.
        for (uint32_t lengths = words.lengthsAt(q); lengths != 0;) {
          const std::size_t length = 31 - static_cast<std::size_t>(__builtin_clz(lengths));
          lengths &= ~(1u << length);
          if (q == p.start && q + length == p.end) continue;  // the piece itself
          colocated(base + q, base + q + length, TokenKind::Word, position);
        }
      }
    }
  }

  // No initial values: the writer is made for each text, and pieces_ is written before it is read.
  struct Piece {
    uint8_t start;  // characters into the run
    uint8_t end;
    TokenKind kind;
  };

  const DictionaryTable& dictionary_;
  const bool index_;
  const bool wholeRuns_;
  const bool byPath_;  // the dictionary has frequencies: pieces by the most probable path
  std::vector<TokenSpan>& out_;
  std::vector<std::u16string_view>& longWords_;
  uint32_t& position_;
  Piece pieces_[kMaxRunLength];  // of the current Han run, by longest match
  double route_[kMaxRunLength + 1];
  uint8_t next_[kMaxRunLength];  // where the best step from each position ends
  // The words of the current run for the path: bit len of pathMasks_[q] and weights_[q][len] for
  // the word of len characters at q, single characters included (segmenter/word_masks.h).
  uint16_t pathMasks_[kMaxRunLength];
  double weights_[kMaxRunLength][kMaxHashedPrefix + 1];
};

}  // namespace

void tokenizeNormalised(const DictionaryTable& dictionary, std::u16string_view text,
                        const TokenOptions& options, std::vector<TokenSpan>& out,
                        std::vector<std::u16string_view>& longWords) {
  out.clear();
  TokenStream stream(dictionary, text, options, longWords);
  stream.next(out, std::numeric_limits<std::size_t>::max());
}

TokenStream::TokenStream(const DictionaryTable& dictionary, std::u16string_view text,
                         const TokenOptions& options, std::vector<std::u16string_view>& longWords)
    : dictionary_(dictionary), text_(text), options_(options), longWords_(longWords) {}

bool TokenStream::next(std::vector<TokenSpan>& out, std::size_t atLeast) {
  if (done()) return false;
  TokenWriter writer(dictionary_, options_, out, longWords_, position_);
  for (;;) {
    const RunSpan r = nextTokenRun(text_, from_);
    if (r.start >= text_.size()) break;
    writer.addRun(text_, r);
    from_ = r.end;
    if (out.size() >= atLeast) return true;
  }
  from_ = text_.size();
  return true;
}

}  // namespace tavrin
