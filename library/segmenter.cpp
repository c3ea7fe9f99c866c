#include <unicode/utf16.h>

#include <algorithm>
#include <limits>

#include "library/segmenter_state.h"
#include "segmenter/segment.h"
#include "segmenter/state.h"
#include "text/codec.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

// charIndex[i] = the number of code points that begin before code unit i, for i in 0..n.
// A trail unit of a pair shares the code point of its lead.
void countCodePoints(std::u16string_view text, std::vector<std::size_t>& charIndex) {
  charIndex.resize(text.size() + 1);
  std::size_t points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pairTrail = i > 0 && U16_IS_TRAIL(text[i]) && U16_IS_LEAD(text[i - 1]);
    charIndex[i] = pairTrail ? charIndex[i - 1] : points++;
  }
  charIndex[text.size()] = points;
}

// Notes whether `text` has surrogates and if so counts its code points (tokens give offsets in
// code points too); normalising afterwards turns each surrogate into "?".
bool indexCodePoints(std::u16string_view text, std::vector<std::size_t>& charIndex) {
  const bool surrogates =
      std::any_of(text.begin(), text.end(), [](char16_t c) { return U16_IS_SURROGATE(c); });
  if (surrogates) countCodePoints(text, charIndex);
  return surrogates;
}

}  // namespace

Segmenter::State::State(const Dictionary& d) : dictionary(d), table(d.data_->table) {}

bool Segmenter::State::decodeAndNormalise(std::string_view input, Encoding encoding,
                                          bool withOffsets) {
  if (withOffsets && input.size() >= std::numeric_limits<uint32_t>::max()) {
    throw Error("a document of 4 GiB or more cannot be tokenised; cut it into lines");
  }
  normalised.clear();
  if (!withOffsets) {
    // Normalised as it is decoded: one pass over the units instead of two.
    bool asGiven = false;
    invalidSequences =
        threadDecoder(encoding).decodeAppend(input, normalised, nullptr, normaliseMap(), &asGiven);
    return asGiven;
  }
  // Tokens count code points, which needs the surrogates that normalising turns into "?".
  invalidSequences = threadDecoder(encoding).decodeAppend(input, normalised, &byteOffsets);
  surrogates = indexCodePoints(normalised, charIndex);
  normaliseInPlace(normalised);
  return false;
}

bool Segmenter::State::segmentDocument(std::string_view input, Encoding encoding) {
  const bool asGiven = decodeAndNormalise(input, encoding, false);
  segmentNormalised(segmentState, table, normalised);
  return asGiven;
}

void Segmenter::State::collectItems(std::string_view utf8OfNormalised) {
  items.words.clear();
  items.runs.clear();
  const SegmentState& st = segmentState;
  // Every item is a view into `normalised`, so its place there tells its UTF-8 in the map; a text
  // whose UTF-8 is at hand only needs its offsets worked out.
  const bool mapped =
      normalised.size() <= kMaxMappedUnits &&
      (utf8OfNormalised.data() != nullptr ? utf8Map.assignUtf8(normalised, utf8OfNormalised)
                                          : utf8Map.assign(normalised));
  if (mapped) {
    const char16_t* const base = normalised.data();
    const auto piece = [this, base](std::u16string_view item) {
      const auto start = static_cast<std::size_t>(item.data() - base);
      return utf8Map.piece(start, start + item.size());
    };
    for (std::size_t i = 1; i <= st.resultCount(); ++i) {
      items.words.push_back(piece(st.resultList(i)));
    }
    for (std::size_t i = 1; i <= st.runCount(); ++i) {
      items.runs.push_back(piece(st.run(i)));
    }
    return;
  }
  // Each item by itself: every item's UTF-8 first, then the views, since making room may move the
  // buffer. The room for all of them is made once, and kept: itemBytes only grows, so that in the
  // steady state nothing is allocated or zero-filled per document.
  std::size_t units = 0;
  forEachItem(st, [&units](std::u16string_view item) { units += item.size(); });
  const std::size_t room = kUtf8BytesPerUnit * units;
  if (itemBytes.size() < room) itemBytes.resize(room);
  itemEnds.clear();
  char* const bytes = itemBytes.data();
  char* end = bytes;
  forEachItem(st, [this, bytes, &end](std::u16string_view item) {
    end = writeUtf8(item, end);
    itemEnds.push_back(static_cast<std::size_t>(end - bytes));
  });
  std::size_t start = 0;
  for (std::size_t i = 0; i < itemEnds.size(); ++i) {
    (i < st.resultCount() ? items.words : items.runs)
        .emplace_back(itemBytes.data() + start, itemEnds[i] - start);
    start = itemEnds[i];
  }
}

Segmenter::Segmenter(const Dictionary& dictionary) : state_(std::make_unique<State>(dictionary)) {}
Segmenter::~Segmenter() = default;
Segmenter::Segmenter(Segmenter&&) noexcept = default;
Segmenter& Segmenter::operator=(Segmenter&&) noexcept = default;

const Dictionary& Segmenter::dictionary() const {
  return state_->dictionary;
}

const Items& Segmenter::segment(std::string_view input, Encoding encoding) {
  State& s = *state_;
  const bool asGiven = s.segmentDocument(input, encoding);
  s.collectItems(asGiven ? input : std::string_view());
  return s.items;
}

const Items& Segmenter::segment(std::u16string_view input) {
  State& s = *state_;
  s.invalidSequences = 0;
  normaliseInto(input, s.normalised);
  segmentNormalised(s.segmentState, s.table, s.normalised);
  s.collectItems();
  return s.items;
}

namespace {

// Turns the spans of the normalised text into tokens; unitOffset(i) is the caller's offset of code
// unit i (i may be the text's length); s.surrogates and s.charIndex tell its code points.
template <class UnitOffset>
const std::vector<Token>& makeTokens(Segmenter::State& s, UnitOffset unitOffset) {
  const std::u16string_view text = s.normalised;
  const auto charAt = [&](std::size_t unit) { return s.surrogates ? s.charIndex[unit] : unit; };

  s.tokens.resize(s.spans.size());
  if (text.size() <= Segmenter::State::kMaxMappedUnits && s.utf8Map.assign(text)) {
    for (std::size_t i = 0; i < s.spans.size(); ++i) {
      s.tokens[i].text = s.utf8Map.piece(s.spans[i].start, s.spans[i].end);
    }
  } else {
    // Every token's UTF-8 first, its end kept in charEnd for now; then the views, since appending
    // may move the buffer.
    s.tokenBytes.clear();
    for (std::size_t i = 0; i < s.spans.size(); ++i) {
      const TokenSpan& span = s.spans[i];
      appendUtf8(s.tokenBytes, text.substr(span.start, span.end - span.start));
      s.tokens[i].charEnd = s.tokenBytes.size();
    }
    std::size_t from = 0;
    for (Token& t : s.tokens) {
      t.text = std::string_view(s.tokenBytes.data() + from, t.charEnd - from);
      from = t.charEnd;
    }
  }
  for (std::size_t i = 0; i < s.spans.size(); ++i) {
    const TokenSpan& span = s.spans[i];
    Token& t = s.tokens[i];
    t.kind = span.kind;
    t.colocated = span.colocated;
    t.position = span.position;
    t.start = unitOffset(span.start);
    t.end = unitOffset(span.end);
    t.charStart = charAt(span.start);
    t.charEnd = charAt(span.end);
  }
  return s.tokens;
}

}  // namespace

const std::vector<Token>& Segmenter::tokenize(std::string_view input, const TokenOptions& options,
                                              Encoding encoding) {
  State& s = *state_;
  s.decodeAndNormalise(input, encoding, true);
  tokenizeNormalised(s.table, s.normalised, options, s.spans, s.longWords);
  const std::size_t units = s.normalised.size();
  return makeTokens(s, [&](std::size_t unit) -> std::size_t {
    return unit < units ? s.byteOffsets[unit] : input.size();
  });
}

const std::vector<Token>& Segmenter::tokenize(std::u16string_view input,
                                              const TokenOptions& options) {
  if (input.size() >= std::numeric_limits<uint32_t>::max()) {
    throw Error("a document of 4G code units or more cannot be tokenised; cut it into lines");
  }
  State& s = *state_;
  s.invalidSequences = 0;
  s.surrogates = indexCodePoints(input, s.charIndex);
  normaliseInto(input, s.normalised);
  tokenizeNormalised(s.table, s.normalised, options, s.spans, s.longWords);
  return makeTokens(s, [](std::size_t unit) { return unit; });
}

std::size_t Segmenter::invalidSequences() const {
  return state_->invalidSequences;
}

}  // namespace tavrin
