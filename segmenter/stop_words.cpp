#include "segmenter/stop_words.h"

#include <algorithm>

namespace tavrin {

StopWordSet::StopWordSet(std::vector<std::u16string> words) : words_(std::move(words)) {
  // Blanks go first: the loop below reads w[0], and a blank would mark unit 0 as the start of a
  // word.
  std::erase_if(words_, [](const std::u16string& w) { return w.empty(); });
  std::sort(words_.begin(), words_.end());
  words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
  for (const std::u16string& w : words_) {
    longest_ = std::max(longest_, w.size());
    // The high ten bits pick one of 1024 array elements, the low six a bit in it: 的 (U+7684) sets
    // bit 4 of element 474.
    firstUnits_[w[0] >> 6] |= uint64_t{1} << (w[0] & 63);
  }
}

bool StopWordSet::contains(std::u16string_view word) const {
  if (word.empty() || word.size() > longest_ || !mayStart(word[0])) return false;
  return std::binary_search(words_.begin(), words_.end(), word,
                            [](std::u16string_view a, std::u16string_view b) { return a < b; });
}

// `at` must be inside `units`; `length` is written only on a match.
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

namespace {

bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The units of text[start, end) for a piece of `kind`: a number or letter run is one (none for an
// empty range, the start of the run); a Han token one a character (a surrogate pair is one
// character).
uint32_t unitsOf(std::u16string_view text, uint32_t start, uint32_t end, TokenKind kind) {
  if (kind == TokenKind::Number || kind == TokenKind::Latin) return start < end ? 1 : 0;
  uint32_t units = 0;
  for (uint32_t c = start; c < end; ++c) units += isLowSurrogate(text[c]) ? 0 : 1;
  return units;
}

}  // namespace

void StopWordFilter::reset() {
  dropped_ = 0;
  droppedBefore_ = 0;
  split_ = false;
  // An empty range, so a colocated token ahead of the first piece counts as outside any piece.
  pieceStart_ = 0;
  pieceEnd_ = 0;
  parts_.clear();
  drops_.clear();
}

void StopWordFilter::keepPiece(const StopWordSet& stopWords, const DictionaryTable& dictionary,
                               std::u16string_view text, const TokenSpan& piece) {
  const std::u16string_view units = text.substr(piece.start, piece.end - piece.start);
  // Must run before the fields below change: it still needs the previous piece's split_ and
  // group_.
  orderGroup();
  group_ = out_.size();
  split_ = false;
  pieceStart_ = piece.start;
  pieceEnd_ = piece.end;
  droppedBefore_ = dropped_;
  parts_.clear();
  drops_.clear();
  if (stopWords.contains(units)) {
    const uint32_t held = unitsOf(text, piece.start, piece.end, piece.kind);
    drops_.push_back({piece.start, piece.end, held});
    dropped_ += held;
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
        const auto stopEnd = static_cast<uint32_t>(stopStart + length);
        if (stopStart > partStart) parts_.push_back({partStart, stopStart, 0});
        drops_.push_back({stopStart, stopEnd, unitsOf(text, stopStart, stopEnd, piece.kind)});
        at += length;
        partStart = stopEnd;
        split_ = true;
      } else {
        ++at;
      }
    }
    if (split_ && piece.end > partStart) parts_.push_back({partStart, piece.end, 0});
  }
  // A cut piece made up of stop words alone leaves parts_ empty, and nothing of it is kept.
  if (!split_) parts_.push_back({piece.start, piece.end, 0});
  for (Part& part : parts_) {
    // The part's old position: the piece's, moved on by the characters before it.
    const uint32_t old = piece.position + unitsOf(text, piece.start, part.start, piece.kind);
    part.position = newPosition(text, old, part.start);
    TokenSpan kept = piece;
    kept.start = part.start;
    kept.end = part.end;
    kept.position = part.position;
    if (split_) kept.kind = part.end - part.start == 1 ? TokenKind::Character : TokenKind::Stretch;
    out_.push_back(kept);
  }
  for (const Drop& d : drops_) dropped_ += d.units;
}

uint32_t StopWordFilter::newPosition(std::u16string_view text, uint32_t position,
                                     uint32_t start) const {
  // Outside the last piece, as a whole-run token listed ahead of its pieces is, every drop so far
  // lies before the token.
  if (start < pieceStart_ || start >= pieceEnd_) {
    return static_cast<uint32_t>(static_cast<int64_t>(position) - dropped_);
  }
  int64_t before = droppedBefore_;
  for (const Drop& d : drops_) {
    if (d.end <= start) {
      before += d.units;
    } else {
      // Inside a dropped word: the position of the unit after it, which is where the word began.
      if (d.start < start) before += unitsOf(text, d.start, start, TokenKind::Character);
      break;
    }
  }
  return static_cast<uint32_t>(static_cast<int64_t>(position) - before);
}

bool StopWordFilter::insideDropped(uint32_t start, uint32_t end) const {
  // A token that only overlaps a dropped word, reaching past either end, is not inside it and
  // stays.
  return std::any_of(drops_.begin(), drops_.end(),
                     [&](const Drop& d) { return start >= d.start && end <= d.end; });
}

void StopWordFilter::orderGroup() {
  if (!split_ || group_ >= out_.size()) return;
  // Parts were appended before the colocated tokens, so parts at 5 and 6 and a colocated token at
  // 5 become 5, 5, 6; stability keeps the part first.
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
    // Adds nothing to dropped_, since a colocated token shares its position with a piece's units.
    if (stopWords.contains(text.substr(span.start, span.end - span.start))) continue;
    const bool inPiece = span.start >= pieceStart_ && span.start < pieceEnd_;
    if (inPiece) {
      if (insideDropped(span.start, span.end)) continue;  // a part of a stop word
      // A colocated character that repeats a part the cut made a piece of says nothing more.
      const bool repeatsPart =
          split_ && std::any_of(parts_.begin(), parts_.end(), [&span](const Part& p) {
            return p.start == span.start && p.end == span.end;
          });
      if (repeatsPart) continue;
    }
    TokenSpan kept = span;
    kept.position = newPosition(text, span.position, span.start);
    out_.push_back(kept);
  }
  orderGroup();
  // out_ receives the caller's old list, whose storage the next call clears and reuses.
  spans.swap(out_);
}

}  // namespace tavrin
