#include "segmenter/stop_words.h"

#include <algorithm>

namespace tavrin {

StopWordSet::StopWordSet(std::vector<std::u16string> words) : words_(std::move(words)) {
  std::erase_if(words_, [](const std::u16string& w) { return w.empty(); });
  std::sort(words_.begin(), words_.end());
  words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
  for (const std::u16string& w : words_) {
    longest_ = std::max(longest_, w.size());
    firstUnits_[w[0] >> 6] |= uint64_t{1} << (w[0] & 63);
  }
}

bool StopWordSet::contains(std::u16string_view word) const {
  if (word.empty() || word.size() > longest_ || !mayStart(word[0])) return false;
  return std::binary_search(words_.begin(), words_.end(), word,
                            [](std::u16string_view a, std::u16string_view b) { return a < b; });
}

bool StopWordSet::matchAt(std::u16string_view units, std::size_t at, std::size_t& length) const {
  if (!mayStart(units[at])) return false;
  const std::size_t most = std::min(longest_, units.size() - at);
  // Longest first, so that a longer stop word wins over one that begins it.
  for (std::size_t n = most; n > 0; --n) {
    if (contains(units.substr(at, n))) {
      length = n;
      return true;
    }
  }
  return false;
}

void StopWordFilter::reset() {
  shift_ = 0;
  havePiece_ = false;
  split_ = false;
  pieceOld_ = 0;
  afterPiece_ = 0;
  parts_.clear();
}

void StopWordFilter::keepPiece(const StopWordSet& stopWords, const DictionaryTable& dictionary,
                               std::u16string_view text, const TokenSpan& piece) {
  const std::u16string_view units = text.substr(piece.start, piece.end - piece.start);
  const auto first = static_cast<uint32_t>(static_cast<int64_t>(piece.position) + shift_);
  orderGroup();
  group_ = out_.size();
  havePiece_ = true;
  split_ = false;
  pieceOld_ = piece.position;
  pieceStart_ = piece.start;
  pieceEnd_ = piece.end;
  parts_.clear();
  if (stopWords.contains(units)) {
    shift_ -= 1;
    afterPiece_ = first;
    return;
  }
  const bool cuttable = piece.kind == TokenKind::Stretch ||
                        (piece.kind == TokenKind::Run && dictionary.hmx(units, wordTag) == 0);
  if (cuttable) {
    // The parts between the stop words inside, in order.
    uint32_t partStart = piece.start;
    for (std::size_t at = 0; at < units.size();) {
      std::size_t length = 0;
      if (stopWords.matchAt(units, at, length)) {
        const auto stopStart = static_cast<uint32_t>(piece.start + at);
        if (stopStart > partStart) parts_.push_back({partStart, stopStart, 0});
        at += length;
        partStart = static_cast<uint32_t>(piece.start + at);
        split_ = true;
      } else {
        ++at;
      }
    }
    if (split_ && piece.end > partStart) parts_.push_back({partStart, piece.end, 0});
  }
  if (!split_) parts_.push_back({piece.start, piece.end, 0});
  uint32_t position = first;
  for (Part& part : parts_) {
    part.position = position++;
    TokenSpan kept = piece;
    kept.start = part.start;
    kept.end = part.end;
    kept.position = part.position;
    if (split_) kept.kind = part.end - part.start == 1 ? TokenKind::Character : TokenKind::Stretch;
    out_.push_back(kept);
  }
  shift_ += static_cast<int64_t>(parts_.size()) - 1;
  afterPiece_ = position;
}

uint32_t StopWordFilter::colocatedPosition(uint32_t start) const {
  for (const Part& part : parts_) {
    if (start < part.end) return part.position;  // in this part, or in the stop word before it
  }
  return afterPiece_;
}

bool StopWordFilter::insideDropped(uint32_t start, uint32_t end) const {
  if (start < pieceStart_ || end > pieceEnd_) return false;
  if (parts_.empty()) return true;  // the whole piece was a stop word
  if (!split_) return false;
  uint32_t from = pieceStart_;  // the dropped stretches lie between the parts
  for (const Part& part : parts_) {
    if (start >= from && end <= part.start) return true;
    from = part.end;
  }
  return start >= from && end <= pieceEnd_;
}

void StopWordFilter::orderGroup() {
  if (!split_ || group_ >= out_.size()) return;
  std::stable_sort(out_.begin() + static_cast<std::ptrdiff_t>(group_), out_.end(),
                   [](const TokenSpan& a, const TokenSpan& b) { return a.position < b.position; });
}

void StopWordFilter::apply(const StopWordSet& stopWords, const DictionaryTable& dictionary,
                           std::u16string_view text, std::vector<TokenSpan>& spans) {
  out_.clear();
  group_ = 0;
  for (const TokenSpan& span : spans) {
    if (!span.colocated) {
      keepPiece(stopWords, dictionary, text, span);
      continue;
    }
    if (stopWords.contains(text.substr(span.start, span.end - span.start))) continue;
    TokenSpan kept = span;
    if (havePiece_ && span.position == pieceOld_) {
      if (insideDropped(span.start, span.end)) continue;  // a part of a stop word
      // A colocated character that repeats a part the cut made a piece of says nothing more.
      const bool repeatsPart =
          split_ && std::any_of(parts_.begin(), parts_.end(), [&span](const Part& p) {
            return p.start == span.start && p.end == span.end;
          });
      if (repeatsPart) continue;
      kept.position = colocatedPosition(span.start);
    } else {
      kept.position = static_cast<uint32_t>(static_cast<int64_t>(span.position) + shift_);
    }
    out_.push_back(kept);
  }
  orderGroup();
  spans.swap(out_);
}

}  // namespace tavrin
