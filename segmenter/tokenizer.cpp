#include "segmenter/tokenizer.h"

#include <limits>

#include "segmenter/classes.h"
#include "segmenter/prefix_lookup.h"
#include "segmenter/splitter.h"
#include "segmenter/token_runs.h"
#include "segmenter/word_scan.h"

namespace tavrin {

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
  void stretch(std::size_t start, std::size_t end) {
    const uint32_t position = position_;
    piece(start, end, TokenKind::Stretch);
    if (index_) characters(start, end, position);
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

  // Characters of the run between the last piece and `upTo` that no piece covers. The first scan
  // reports every gap of two or more characters as a stretch, so what is left is one character;
  // longer gaps are kept whole all the same, as stretches, so that the pieces always cover the run.
  void fillGap(std::size_t upTo) {
    if (upTo == covered_) return;
    if (upTo - covered_ == 1) {
      piece(covered_, upTo, TokenKind::Character);
    } else {
      stretch(covered_, upTo);
    }
    covered_ = upTo;
  }

  void addLongHanRun(std::u16string_view run, std::size_t base) {
    if (wholeRuns_) colocated(base, base + run.size(), TokenKind::Run, position_);
    longWords_.clear();
    covered_ = base;
    const RunWords words(dictionary_, run);
    const auto at = [&](std::u16string_view s) {
      return base + static_cast<std::size_t>(s.data() - run.data());
    };
    const auto onStretch = [&](std::u16string_view s) {
      fillGap(at(s));
      stretch(at(s), at(s) + s.size());
      covered_ = at(s) + s.size();
    };
    const auto onWord = [&](std::u16string_view w) {
      fillGap(at(w));
      const uint32_t position = position_;
      piece(at(w), at(w) + w.size(), TokenKind::Word);
      covered_ = at(w) + w.size();
      // scanWords has just appended w to longWords when it is long; the words inside it (and
      // inside those) follow it, colocated.
      if (index_ && w.size() > 2) {
        scanInnerWords(words, longWords_, longWords_.size() - 1, [&](std::u16string_view inner) {
          colocated(at(inner), at(inner) + inner.size(), TokenKind::Word, position);
        });
      }
    };
    scanWords(words, run, longWords_, onStretch, onWord);
    fillGap(base + run.size());
  }

  const DictionaryTable& dictionary_;
  const bool index_;
  const bool wholeRuns_;
  std::vector<TokenSpan>& out_;
  std::vector<std::u16string_view>& longWords_;
  uint32_t& position_;
  std::size_t covered_ = 0;  // end of the last piece of the current Han run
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
