#include "segmenter/tokenizer.h"

#include <limits>

#include "dictionary/prefix_hashes.h"
#include "segmenter/char_model_cut.h"
#include "segmenter/classes.h"
#include "segmenter/long_runs.h"
#include "segmenter/mixed_runs.h"
#include "segmenter/prefix_lookup.h"
#include "segmenter/splitter.h"
#include "segmenter/token_runs.h"
#include "segmenter/word_scan.h"

namespace tavrin {

static_assert(kMaxRunLength <= kMaxMaskedRun, "a Han run's words are found all at once");

namespace {

// Builds the tokens of the runs of one text; `position` is the position of the next unit (a Han
// character, or a whole run of another kind), kept by the caller from one run to the next. Every
// token takes the position of its first unit, so a word that follows another in the text has the
// position of the first plus the first's length in units, however the pieces fell.
class TokenWriter {
 public:
  TokenWriter(const DictionaryTable& dictionary, const TokenOptions& options,
              std::vector<TokenSpan>& out, std::vector<std::u16string_view>& longWords,
              uint32_t& position, bool& hyphenated)
      : dictionary_(dictionary),
        index_(options.mode == TokenMode::Index),
        wholeRuns_(options.wholeRuns && options.mode == TokenMode::Index),
        byPath_(!dictionary.weights.empty()),
        model_(options.characterModel ? dictionary.charModel.get() : nullptr),
        out_(out),
        longWords_(longWords),
        position_(position),
        hyphenated_(hyphenated) {}

  // Adds the tokens of run `r`; returns how much of it they cover, all of it but for a Han run that
  // goes on past the run length (`goesOn`, segmenter/long_runs.h).
  std::size_t addRun(std::u16string_view text, const RunSpan& r, bool goesOn = false) {
    const std::size_t length = r.end - r.start;
    goesOn_ = goesOn;
    consumed_ = length;
    switch (r.cls) {
      case CLASS_NUMBER:
      case CLASS_LATIN: {
        const uint32_t position = position_;
        piece(r.start, r.end, r.cls == CLASS_NUMBER ? TokenKind::Number : TokenKind::Latin, 1);
        if (index_ && mayHaveMixedParts(text, r.start, r.end)) addMixedParts(text, r, position);
        return length;
      }
      case CLASS_WIDE_HAN:
        addWideHanRun(r.start, r.end);
        return length;
      default:
        break;
    }
    // A Han run of the Basic Multilingual Plane: one unit per code unit.
    if (length == 1) {
      piece(r.start, r.end, TokenKind::Character, 1);
      return length;
    }
    if (length == 2) {
      const uint32_t position = position_;
      piece(r.start, r.end, TokenKind::Run, 2);
      // Through the fast lookup: a Han run holds no spaces, so this is hmx's answer.
      if (index_ && longestWordPrefix(dictionary_, text.substr(r.start, 2)) == 0) {
        characters(r.start, r.end, position);
      }
      return length;
    }
    addLongHanRun(text.substr(r.start, length), r.start);
    return consumed_;
  }

 private:
  // Index mode: the parts of a run of letters and digits (segmenter/mixed_runs.h). Out of line:
  // most runs are Han, and addRun stays small for them.
  [[gnu::noinline]] void addMixedParts(std::u16string_view text, const RunSpan& r,
                                       uint32_t position) {
    forEachMixedRunPart(text, r.start, r.end,
                        [&](std::size_t s, std::size_t e, bool numeric, bool hyphenated) {
                          colocated(s, e, numeric ? TokenKind::Number : TokenKind::Latin, position);
                          hyphenated_ = hyphenated_ || hyphenated;
                        });
  }

  // A piece of `units` units at the next position.
  void piece(std::size_t start, std::size_t end, TokenKind kind, std::size_t units) {
    out_.push_back(TokenSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(end), kind, false,
                             position_});
    position_ += static_cast<uint32_t>(units);
  }
  void colocated(std::size_t start, std::size_t end, TokenKind kind, uint32_t position) {
    out_.push_back(
        TokenSpan{static_cast<uint32_t>(start), static_cast<uint32_t>(end), kind, true, position});
  }
  // Index mode: each character of a stretch that no word covers, findable by itself, at its own
  // position (the stretch starts at `position`).
  void characters(std::size_t start, std::size_t end, uint32_t position) {
    for (std::size_t c = start; c < end; ++c) {
      colocated(c, c + 1, TokenKind::Character, position + static_cast<uint32_t>(c - start));
    }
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
      piece(start, end, TokenKind::Character, 1);
      return;
    }
    const uint32_t position = position_;
    piece(start, end, TokenKind::Stretch, (end - start) / 2);
    if (!index_) return;
    for (std::size_t c = start; c < end; c += 2) {
      colocated(c, c + 2, TokenKind::Character, position + static_cast<uint32_t>((c - start) / 2));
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
  void addByPath(std::u16string_view run, std::size_t base) {
    const std::size_t n = run.size();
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
    if (model_ != nullptr) {
      addModelledPath(run, base);
      return;
    }
    const std::size_t stop = goesOn_ ? pathStop() : n;
    for (std::size_t i = 0; i < stop;) {
      const std::size_t end = next_[i];
      addPiece(i, end, end - i == 1 ? TokenKind::Character : TokenKind::Word, base);
      i = end;
    }
  }

  // Where the path's pieces stop in a run that goes on: the end of the last piece within
  // kLongRunPieceLimit (consumed_).
  [[gnu::noinline]] std::size_t pathStop() {
    std::size_t i = 0;
    while (next_[i] <= kLongRunPieceLimit) i = next_[i];
    if (i == 0) i = next_[0];  // no word is that long; kept for safety
    consumed_ = i;
    return i;
  }

  // The piece run[start, end), and in index mode the words at its characters but the piece itself
  // (bits of pathMasks_), longest first, as the words inside a long word have always been listed;
  // with `characters`, each character too, after the words that start there.
  [[gnu::always_inline]] void addPiece(std::size_t start, std::size_t end, TokenKind kind,
                                       std::size_t base, bool characters = false) {
    const uint32_t position = position_;
    piece(base + start, base + end, kind, end - start);
    if (!index_) return;
    for (std::size_t q = start; q < end; ++q) {
      const uint32_t at = position + static_cast<uint32_t>(q - start);
      for (uint32_t lengths = pathMasks_[q] & ~3u; lengths != 0;) {
        const std::size_t length = 31 - static_cast<std::size_t>(__builtin_clz(lengths));
        lengths &= ~(1u << length);
        if (q == start && q + length == end) continue;  // the piece itself
        colocated(base + q, base + q + length, TokenKind::Word, at);
      }
      if (characters) colocated(base + q, base + q + 1, TokenKind::Character, at);
    }
  }

  // The path's pieces (next_) with the character model over its single characters, as jieba's
  // cut(HMM=True) takes them: each stretch of two or more Character pieces in a row, unless the
  // stretch is a dictionary word itself, is cut into the model's words, each part of the stretch
  // within the model's characters (U+4E00..U+9FD5) by itself. A word of two or more characters
  // becomes a Stretch piece, whose characters index mode gives one by one as well, so that each
  // stays findable by itself.
  void addModelledPath(std::u16string_view run, std::size_t base) {
    std::size_t count = 0;
    for (std::size_t i = 0, stop = goesOn_ ? pathStop() : run.size(); i < stop; i = next_[i]) {
      const std::size_t end = next_[i];
      pieces_[count++] = Piece{static_cast<uint8_t>(i), static_cast<uint8_t>(end),
                               end - i == 1 ? TokenKind::Character : TokenKind::Word};
    }
    count = joinByCharModel(run, count);
    for (std::size_t i = 0; i < count; ++i) {
      const Piece& p = pieces_[i];
      addPiece(p.start, p.end, p.kind, base, p.kind == TokenKind::Stretch);
    }
  }

  // Rewrites pieces_[0..count) in place, joining single characters by the character model as
  // addModelledPath says; returns the new count.
  std::size_t joinByCharModel(std::u16string_view run, std::size_t count) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < count;) {
      std::size_t j = i;
      while (j < count && pieces_[j].kind == TokenKind::Character) ++j;
      if (j - i < 2 || isWordAt(pieces_[i].start, pieces_[j - 1].end)) {
        for (const std::size_t stop = std::max(j, i + 1); i < stop; ++i)
          pieces_[written++] = pieces_[i];
        continue;
      }
      const auto modelled = [&](std::size_t k) {
        return pieces_[k].end - pieces_[k].start == 1 &&
               CharacterModel::covers(run[pieces_[k].start]);
      };
      while (i < j) {
        if (!modelled(i)) {
          pieces_[written++] = pieces_[i++];
          continue;
        }
        const std::size_t q = pieces_[i].start;
        while (i < j && modelled(i)) ++i;
        const std::size_t words = cutByCharModel(*model_, run.substr(q, pieces_[i - 1].end - q),
                                                 modelScratch_, modelEnds_);
        for (std::size_t w = 0; w < words; ++w) {
          const std::size_t start = q + (w == 0 ? 0 : modelEnds_[w - 1]);
          const std::size_t end = q + modelEnds_[w];
          pieces_[written++] = Piece{static_cast<uint8_t>(start), static_cast<uint8_t>(end),
                                     end - start == 1 ? TokenKind::Character : TokenKind::Stretch};
        }
      }
    }
    return written;
  }

  // Whether run[start..end) is a dictionary word, as the path's lookups found it.
  bool isWordAt(std::size_t start, std::size_t end) const {
    const std::size_t length = end - start;
    return length <= kMaxHashedPrefix && (pathMasks_[start] >> length & 1) != 0;
  }

  // Index mode gives every dictionary word that occurs in the run, each at the position of its
  // first character, so that a word is found whichever way the pieces fell. The run has three or
  // more characters.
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
        addByPath(run, base);
      }
      return;
    }
    // Longest match: a stretch holds no word, and index mode gives its characters one by one.
    longWords_.clear();
    const RunWords words(dictionary_, run);
    std::size_t count = cutPieces(words, run);
    if (goesOn_) {
      std::size_t kept = 0;
      while (kept < count && pieces_[kept].end <= kLongRunPieceLimit) ++kept;
      count = std::max<std::size_t>(kept, 1);
      consumed_ = pieces_[count - 1].end;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const Piece& p = pieces_[i];
      const uint32_t position = position_;
      piece(base + p.start, base + p.end, p.kind, p.end - p.start);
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
          colocated(base + q, base + q + length, TokenKind::Word,
                    position + static_cast<uint32_t>(q - p.start));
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
  const bool byPath_;            // the dictionary has frequencies: pieces by the most probable path
  const CharacterModel* model_;  // null when the pieces are cut without the character model
  std::vector<TokenSpan>& out_;
  std::vector<std::u16string_view>& longWords_;
  uint32_t& position_;
  bool& hyphenated_;             // a part tied by - or _ was given (its text is the joined form)
  bool goesOn_ = false;          // the current Han run was cut by the run length and goes on
  std::size_t consumed_ = 0;     // how much of the current run its tokens cover
  Piece pieces_[kMaxRunLength];  // of the current Han run, by longest match or the character model
  double route_[kMaxRunLength + 1];
  uint8_t next_[kMaxRunLength];  // where the best step from each position ends
  // The words of the current run for the path: bit len of pathMasks_[q] and weights_[q][len] for
  // the word of len characters at q, single characters included (segmenter/word_masks.h).
  uint16_t pathMasks_[kMaxRunLength];
  double weights_[kMaxRunLength][kMaxHashedPrefix + 1];
  CharModelScratch modelScratch_;
  uint8_t modelEnds_[kMaxRunLength];
};

}  // namespace

bool tokenizeNormalised(const DictionaryTable& dictionary, std::u16string_view text,
                        const TokenOptions& options, std::vector<TokenSpan>& out,
                        std::vector<std::u16string_view>& longWords) {
  out.clear();
  TokenStream stream(dictionary, text, options, longWords);
  stream.next(out, std::numeric_limits<std::size_t>::max());
  return stream.hyphenatedParts();
}

TokenStream::TokenStream(const DictionaryTable& dictionary, std::u16string_view text,
                         const TokenOptions& options, std::vector<std::u16string_view>& longWords)
    : dictionary_(dictionary), text_(text), options_(options), longWords_(longWords) {}

bool TokenStream::next(std::vector<TokenSpan>& out, std::size_t atLeast) {
  if (done()) return false;
  hyphenated_ = false;
  TokenWriter writer(dictionary_, options_, out, longWords_, position_, hyphenated_);
  for (;;) {
    const RunSpan r = nextTokenRun(text_, from_);
    if (r.start >= text_.size()) break;
    // Whole runs mirror the classic items, whose runs are cut by the run length.
    const bool classicRuns = options_.wholeRuns && options_.mode == TokenMode::Index;
    from_ = r.start + writer.addRun(text_, r, !classicRuns && hanRunGoesOn(text_, r));
    if (out.size() >= atLeast) return true;
  }
  from_ = text_.size();
  return true;
}

}  // namespace tavrin
