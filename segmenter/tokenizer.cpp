#include "segmenter/tokenizer.h"

#include <limits>

#include "dictionary/prefix_hashes.h"
#include "segmenter/char_model_cut.h"
#include "segmenter/classes.h"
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
              uint32_t& position)
      : dictionary_(dictionary),
        index_(options.mode == TokenMode::Index),
        wholeRuns_(options.wholeRuns && options.mode == TokenMode::Index),
        byPath_(!dictionary.weights.empty()),
        model_(options.characterModel ? dictionary.charModel.get() : nullptr),
        out_(out),
        longWords_(longWords),
        position_(position) {}

  void addRun(std::u16string_view text, const RunSpan& r) {
    const std::size_t length = r.end - r.start;
    switch (r.cls) {
      case CLASS_NUMBER:
        piece(r.start, r.end, TokenKind::Number, 1);
        return;
      case CLASS_LATIN:
        piece(r.start, r.end, TokenKind::Latin, 1);
        return;
      case CLASS_WIDE_HAN:
        addWideHanRun(r.start, r.end);
        return;
      default:
        break;
    }
    // A Han run of the Basic Multilingual Plane: one unit per code unit.
    if (length == 1) {
      piece(r.start, r.end, TokenKind::Character, 1);
      return;
    }
    if (length == 2) {
      const uint32_t position = position_;
      piece(r.start, r.end, TokenKind::Run, 2);
      // Through the fast lookup: a Han run holds no spaces, so this is hmx's answer.
      if (index_ && longestWordPrefix(dictionary_, text.substr(r.start, 2)) == 0) {
        characters(r.start, r.end, position);
      }
      return;
    }
    addLongHanRun(text.substr(r.start, length), r.start);
  }

 private:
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

  static bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
  static bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

  // pathMasks_ and weights_ for a run that pathWords may not be asked about (one that holds a
  // space, which a Han run never does): the lookups one by one.
  void pathWordsOneByOne(std::u16string_view run) {
    const WordWeights& weights = dictionary_.weights;
    for (std::size_t q = 0; q < run.size(); ++q) {
      pathMasks_[q] = 0;
      for (std::size_t len = 1; len <= std::min(kMaxHashedPrefix, run.size() - q); ++len) {
        const int32_t node = dictionary_.findNode(run.substr(q, len), wordTag);
        if (node <= 0) continue;
        pathMasks_[q] |= static_cast<uint16_t>(1u << len);
        weights_[q][len] = weights.ofNode(dictionary_, node);
      }
    }
  }

  // The pieces of a Han run by the most probable path through its words: route[i] is the largest
  // sum of word weights (log probabilities, dictionary/word_weights.h) over the ways to cut
  // run[i..n) into words, each step a word that starts at i or a single character, which counts
  // when it is a dictionary word or when no longer word starts at i (with the weight of frequency
  // 1). Equal sums go to the longer word. A piece of one character is a Character, a longer one a
  // Word, and a run of two characters kept whole a Run.
  // pathMasks_ and weights_ hold the run's words (segmenter/word_masks.h, pathWords).
  std::size_t cutByPath(std::u16string_view run) {
    const double unknown = dictionary_.weights.unknown();
    const std::size_t n = run.size();
    route_[n] = 0;
    for (std::size_t i = n; i-- > 0;) {
      const std::size_t unit = isHigh(run[i]) && i + 1 < n && isLow(run[i + 1]) ? 2 : 1;
      const uint32_t all = pathMasks_[i];
      uint32_t lengths = all & ~((2u << unit) - 1);
      const bool isWord = (all >> unit & 1) != 0;
      double best = -std::numeric_limits<double>::infinity();
      std::size_t bestEnd = i + unit;
      if (isWord || lengths == 0) best = (isWord ? weights_[i][unit] : unknown) + route_[i + unit];
      for (; lengths != 0; lengths &= lengths - 1) {
        const auto length = static_cast<std::size_t>(__builtin_ctz(lengths));
        const std::size_t end = i + length;
        if (end < n && isLow(run[end]) && isHigh(run[end - 1])) continue;  // inside a pair
        const double w = weights_[i][length] + route_[end];
        if (w >= best) {
          best = w;
          bestEnd = end;
        }
      }
      route_[i] = best;
      next_[i] = static_cast<uint8_t>(bestEnd);
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; i = next_[i]) {
      const std::size_t end = next_[i];
      const bool one = end - i == 1 || (end - i == 2 && isHigh(run[i]) && isLow(run[i + 1]));
      const TokenKind kind =
          one ? TokenKind::Character : (end - i == n && n == 2 ? TokenKind::Run : TokenKind::Word);
      pieces_[count++] = Piece{static_cast<uint8_t>(i), static_cast<uint8_t>(end), kind};
    }
    return model_ == nullptr ? count : joinByCharModel(run, count);
  }

  // The character model over the path's single characters, as jieba's cut(HMM=True) takes them:
  // each stretch of two or more Character pieces in a row, unless the stretch is a dictionary word
  // itself, is cut into the model's words, each part of the stretch within the model's characters
  // (U+4E00..U+9FD5) by itself. A word of two or more characters becomes a Stretch piece. Rewrites
  // pieces_[0..count) in place, since it only ever joins pieces; returns the new count.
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
  // first character, so that a word is found whichever way the pieces fell.
  void addLongHanRun(std::u16string_view run, std::size_t base) {
    if (wholeRuns_ && run.size() > 2) {
      colocated(base, base + run.size(), TokenKind::Run, position_);
    }
    longWords_.clear();
    const bool masked = byPath_ && maskable(run);
    if (masked) {
      // One lookup of every prefix, single characters included, gives both the words the index
      // lists and the path's weights.
      pathWords(dictionary_, run, pathMasks_, weights_);
      for (std::size_t q = 0; q < run.size(); ++q) masks_[q] = pathMasks_[q] & ~uint16_t{2};
    } else if (byPath_) {
      pathWordsOneByOne(run);
    }
    const RunWords words = masked ? RunWords(dictionary_, run, masks_) : RunWords(dictionary_, run);
    std::size_t count = 0;
    if (!byPath_) {
      count = cutPieces(words, run);
    } else if (!index_ && run.size() <= kMaxCandidateLength &&
               (words.lengthsAt(0) >> run.size() & 1) != 0) {
      // A query that is a dictionary word as a whole stays one piece, which the index holds
      // wherever the word occurs, though the path may cut the word itself into more probable
      // parts (学人 as 学 人), which a document that holds it inside other pieces lacks.
      pieces_[count++] = Piece{0, static_cast<uint8_t>(run.size()),
                               run.size() == 2 ? TokenKind::Run : TokenKind::Word};
    } else {
      count = cutByPath(run);
    }
    for (std::size_t i = 0; i < count; ++i) {
      const Piece& p = pieces_[i];
      const uint32_t position = position_;
      piece(base + p.start, base + p.end, p.kind, p.end - p.start);
      if (!index_) continue;
      // A stretch of longest match holds no word. One that the character model joined on the
      // path may hold words and overlap them, which are listed as a word's are; and each of its
      // characters follows the words that start there, so that it stays findable by itself.
      const bool joined = p.kind == TokenKind::Stretch && byPath_;
      if (p.kind == TokenKind::Stretch && !joined) {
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
        if (joined) {
          colocated(base + q, base + q + 1, TokenKind::Character,
                    position + static_cast<uint32_t>(q - p.start));
        }
      }
    }
  }

  struct Piece {
    uint8_t start = 0;  // characters into the run
    uint8_t end = 0;
    TokenKind kind = TokenKind::Word;
  };

  const DictionaryTable& dictionary_;
  const bool index_;
  const bool wholeRuns_;
  const bool byPath_;            // the dictionary has frequencies: pieces by the most probable path
  const CharacterModel* model_;  // null when the pieces are cut without the character model
  std::vector<TokenSpan>& out_;
  std::vector<std::u16string_view>& longWords_;
  uint32_t& position_;
  Piece pieces_[kMaxRunLength];  // of the current Han run
  double route_[kMaxRunLength + 1];
  uint8_t next_[kMaxRunLength];  // where the best step from each position ends
  // The words of the current run for the path: bit len of pathMasks_[q] and weights_[q][len] for
  // the word of len characters at q, single characters included (segmenter/word_masks.h); masks_
  // the same without single characters, as RunWords takes them.
  uint16_t pathMasks_[kMaxRunLength];
  uint16_t masks_[kMaxRunLength];
  double weights_[kMaxRunLength][kMaxHashedPrefix + 1];
  CharModelScratch modelScratch_;
  uint8_t modelEnds_[kMaxRunLength];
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
  RunSpan r = nextTokenRun(text_, from_);
  for (; r.start < text_.size(); r = nextTokenRun(text_, r.end)) {
    writer.addRun(text_, r);
    from_ = r.end;
    if (out.size() >= atLeast) return true;
  }
  from_ = text_.size();
  return true;
}

}  // namespace tavrin
