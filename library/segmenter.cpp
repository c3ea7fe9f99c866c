#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "index/word_index.h"
#include "library/segmenter_state.h"
#include "library/stop_words_data.h"
#include "segmenter/joined_forms.h"
#include "segmenter/pinyin.h"
#include "segmenter/segment.h"
#include "segmenter/state.h"
#include "segmenter/tokenizer.h"
#include "text/codec.h"
#include "text/normalise.h"
#include "text/token_fold.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {

namespace {

// charIndex[i] = the number of code points that begin before code unit i, for i in 0..n.
// A trail unit of a pair shares the code point of its lead.
void countCodePoints(std::u16string_view text, std::vector<uint32_t>& charIndex) {
  charIndex.resize(text.size() + 1);
  uint32_t points = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool pairTrail = i > 0 && U16_IS_TRAIL(text[i]) && U16_IS_LEAD(text[i - 1]);
    charIndex[i] = pairTrail ? charIndex[i - 1] : points++;
  }
  charIndex[text.size()] = points;
}

}  // namespace

// Tokens give offsets in code points too.
bool indexCodePoints(std::u16string_view text, std::vector<uint32_t>& charIndex) {
  const bool surrogates =
      std::any_of(text.begin(), text.end(), [](char16_t c) { return U16_IS_SURROGATE(c); });
  if (surrogates) countCodePoints(text, charIndex);
  return surrogates;
}

namespace {

// Copies `size` bytes to `out` with A..Z made small (UTF-8 holds those bytes only as ASCII),
// sixteen or eight bytes at a time, with no branch on what they hold.
void lowerAsciiCopy(const char* in, std::size_t size, char* out) {
  std::size_t k = 0;
#if defined(__SSE2__)
  // A byte plus 0x3F is below -102 as a signed byte exactly when the byte is 'A'..'Z'.
  const __m128i shift = _mm_set1_epi8(0x3F), below = _mm_set1_epi8(-128 + 26),
                small = _mm_set1_epi8(0x20);
  for (; k + 16 <= size; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
    const __m128i capitals = _mm_cmpgt_epi8(below, _mm_add_epi8(v, shift));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                     _mm_or_si128(v, _mm_and_si128(capitals, small)));
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  for (; k + 8 <= size; k += 8) {
    uint64_t w;
    std::memcpy(&w, in + k, 8);
    // Per byte, below the high bit: whether it is at least 'A', and whether it is past 'Z'; a
    // byte with the high bit set is no ASCII letter.
    const uint64_t low = w & ~kHigh;
    const uint64_t atLeastA = low + kOnes * (0x80 - 'A');
    const uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);
    const uint64_t capitals = (atLeastA ^ pastZ) & ~w & kHigh;
    w |= capitals >> 2;  // 0x80 >> 2 is the bit between a capital and its small letter
    std::memcpy(out + k, &w, 8);
  }
  for (; k < size; ++k) {
    const auto b = static_cast<unsigned char>(in[k]);
    out[k] = static_cast<char>(b + (static_cast<unsigned char>(b - 'A') < 26 ? 32 : 0));
  }
}

}  // namespace

Segmenter::State::State(const Dictionary& d) : dictionary(d), table(d.data_->table) {}

bool Segmenter::State::decodeAndNormalise(std::string_view input, Encoding encoding,
                                          bool withOffsets) {
  if (withOffsets && input.size() >= std::numeric_limits<uint32_t>::max()) {
    throw Error("a document of 4 GiB or more cannot be tokenised; cut it into lines");
  }
  normalised.clear();
  foldedUtf8 = {};
  if (!withOffsets) {
    // Normalised as it is decoded: one pass over the units instead of two.
    bool asGiven = false;
    invalidSequences =
        threadDecoder(encoding).decodeAppend(input, normalised, nullptr, normaliseMap(), &asGiven);
    return asGiven;
  }
  // Tokens are cut from the text folded for tokens, which keeps surrogate pairs (and the lengths of
  // all characters), so a position in it, and the code points counted on it, are those of the
  // decoded text.
  bool wellFormed = false;
  invalidSequences =
      threadDecoder(encoding).decodeAppend(input, normalised, &byteOffsets, nullptr, &wellFormed);
  // Folding keeps every surrogate where it was, so they are counted after it, and only when it
  // saw any: its answer is false for a text that holds one.
  const bool tokensAsGiven = foldForTokens(normalised);
  surrogates = !tokensAsGiven && indexCodePoints(normalised, charIndex);
  if (wellFormed && tokensAsGiven) foldedUtf8 = input;
  return false;
}

bool Segmenter::State::segmentDocument(std::string_view input, Encoding encoding) {
  const bool asGiven = decodeAndNormalise(input, encoding, false);
  segmentNormalised(segmentState, table, normalised);
  return asGiven;
}

void Segmenter::State::collectItems(Items& out, std::string_view utf8OfNormalised) {
  out.words.clear();
  out.runs.clear();
  const SegmentState& st = segmentState;
  // Every item is a view into `normalised`, so its place there tells its UTF-8 in the map; a text
  // whose UTF-8 is at hand only needs its offsets worked out.
  const bool mapped = normalised.size() <= kMaxMappedUnits &&
                      (utf8OfNormalised.data() != nullptr
                           ? utf8Map.assignUtf8(normalised, utf8OfNormalised, out.text_)
                           : utf8Map.assign(normalised, out.text_));
  if (mapped) {
    const char16_t* const base = normalised.data();
    const auto piece = [this, base](std::u16string_view item) {
      const auto start = static_cast<std::size_t>(item.data() - base);
      return utf8Map.piece(start, start + item.size());
    };
    for (std::size_t i = 1; i <= st.resultCount(); ++i) {
      out.words.push_back(piece(st.resultList(i)));
    }
    for (std::size_t i = 1; i <= st.runCount(); ++i) {
      out.runs.push_back(piece(st.run(i)));
    }
    return;
  }
  // Each item by itself: every item's UTF-8 first, then the views, since making room may move the
  // buffer. The room for all of them is made once, and kept: the text only grows, so that in the
  // steady state nothing is allocated or zero-filled per document.
  std::size_t units = 0;
  forEachItem(st, [&units](std::u16string_view item) { units += item.size(); });
  const std::size_t room = kUtf8BytesPerUnit * units;
  if (out.text_.size() < room) out.text_.resize(room);
  itemEnds.clear();
  char* const bytes = out.text_.data();
  char* end = bytes;
  forEachItem(st, [this, bytes, &end](std::u16string_view item) {
    end = writeUtf8(item, end);
    itemEnds.push_back(static_cast<std::size_t>(end - bytes));
  });
  std::size_t start = 0;
  for (std::size_t i = 0; i < itemEnds.size(); ++i) {
    (i < st.resultCount() ? out.words : out.runs).emplace_back(bytes + start, itemEnds[i] - start);
    start = itemEnds[i];
  }
}

template <class UnitOffset>
void Segmenter::State::makeTokens(std::size_t lo, std::size_t hi, std::vector<Token>& tokens,
                                  std::string& text, UnitOffset unitOffset) {
  const std::u16string_view units = std::u16string_view(normalised).substr(lo, hi - lo);
  const auto charAt = [this](std::size_t unit) -> std::size_t {
    return surrogates ? charIndex[unit] : unit;
  };
  const std::size_t first = tokens.size();
  tokens.resize(first + spans.size());
  Token* const made = tokens.data() + first;
  if (foldedUtf8.data() != nullptr) {
    // The tokens' UTF-8 is the input's bytes with ASCII capitals made small: one copy, and every
    // token a view by its offsets. The bytes between tokens may differ from the folded text's.
    const std::size_t from = unitOffset(lo);
    const std::size_t bytes = unitOffset(hi) - from;
    if (text.size() < bytes) text.resize(bytes);
    lowerAsciiCopy(foldedUtf8.data() + from, bytes, text.data());
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const TokenSpan& span = spans[i];
      Token& t = made[i];
      t.start = unitOffset(span.start);
      t.end = unitOffset(span.end);
      t.text = std::string_view(text.data() + (t.start - from), t.end - t.start);
      t.kind = span.kind;
      t.colocated = span.colocated;
      t.position = span.position;
      t.charStart = span.start;
      t.charEnd = span.end;
    }
    return;
  }
  if (units.size() <= kMaxMappedUnits && utf8Map.assign(units, text)) {
    for (std::size_t i = 0; i < spans.size(); ++i) {
      made[i].text = utf8Map.piece(spans[i].start - lo, spans[i].end - lo);
    }
  } else {
    // Every token's UTF-8 first, its end kept in charEnd for now; then the views, since appending
    // may move the buffer.
    text.clear();
    for (std::size_t i = 0; i < spans.size(); ++i) {
      const TokenSpan& span = spans[i];
      appendUtf8(text, std::u16string_view(normalised).substr(span.start, span.end - span.start));
      made[i].charEnd = text.size();
    }
    std::size_t from = 0;
    for (std::size_t i = 0; i < spans.size(); ++i) {
      made[i].text = std::string_view(text.data() + from, made[i].charEnd - from);
      from = made[i].charEnd;
    }
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const TokenSpan& span = spans[i];
    Token& t = made[i];
    t.kind = span.kind;
    t.colocated = span.colocated;
    t.position = span.position;
    t.start = unitOffset(span.start);
    t.end = unitOffset(span.end);
    t.charStart = charAt(span.start);
    t.charEnd = charAt(span.end);
  }
}

void Segmenter::State::dropStopWords(const TokenOptions& options) {
  stopWords.apply(options.stopWords->data_->set, table, normalised, spans);
}

void Segmenter::State::addPinyin(std::vector<Token>& tokens, std::string& text) {
  PinyinSpeller& speller = threadPinyin();
  addDerived(tokens, text, [&](const Token& t, auto&& add) {
    const bool han = t.kind == TokenKind::Word || t.kind == TokenKind::Stretch ||
                     t.kind == TokenKind::Character || t.kind == TokenKind::Run;
    if (!han) return;
    const PinyinSpeller::Spelling& spelling = speller.spell(t.text);
    if (spelling.full.empty()) return;
    add(TokenKind::Latin, spelling.full);
    // A single character's initial would be one letter, which finds every word that starts so.
    if (spelling.initials.size() >= 2) add(TokenKind::Latin, spelling.initials);
  });
}

void Segmenter::State::addJoinedForms(std::vector<Token>& tokens, std::string& text) {
  // The joined texts go after the tokens' own, kept as offsets until appending, which may move the
  // buffer, is done.
  pinyinText.clear();
  pinyinSpelt.clear();
  std::size_t used = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    used = std::max<std::size_t>(used, t.text.data() + t.text.size() - text.data());
    if (!t.colocated || !hasJoinedForm(t.kind, t.text)) continue;
    const std::size_t offset = pinyinText.size();
    appendJoinedForm(t.text, pinyinText);
    pinyinSpelt.push_back({i, offset, pinyinText.size() - offset});
  }
  if (pinyinSpelt.empty()) return;
  const auto before = reinterpret_cast<std::uintptr_t>(text.data());
  text.resize(used);
  text += pinyinText;
  if (reinterpret_cast<std::uintptr_t>(text.data()) != before) {
    for (Token& t : tokens) {
      const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(t.text.data()) - before;
      t.text = std::string_view(text.data() + offset, t.text.size());
    }
  }
  for (const PinyinSpelt& s : pinyinSpelt)
    tokens[s.at].text = std::string_view(text).substr(used + s.offset, s.length);
}

template <class Derive>
void Segmenter::State::addDerived(std::vector<Token>& tokens, std::string& text, Derive&& derive) {
  withPinyin.clear();
  pinyinText.clear();
  // The new tokens' texts are kept as offsets into pinyinText until it has been appended to
  // `text`, which may move it.
  std::vector<PinyinSpelt>& spelt = pinyinSpelt;
  spelt.clear();
  std::size_t used = 0;
  for (const Token& t : tokens) {
    used = std::max<std::size_t>(used, t.text.data() + t.text.size() - text.data());
    withPinyin.push_back(t);
    derive(t, [&](TokenKind kind, std::string_view derived) {
      Token p = t;
      p.kind = kind;
      p.colocated = true;
      spelt.push_back({withPinyin.size(), pinyinText.size(), derived.size()});
      withPinyin.push_back(p);
      pinyinText += derived;
    });
  }
  if (spelt.empty()) return;
  // Where the buffer was, as a number: the views into it are moved by their offsets.
  const auto before = reinterpret_cast<std::uintptr_t>(text.data());
  text.resize(used);
  text += pinyinText;
  if (reinterpret_cast<std::uintptr_t>(text.data()) != before) {
    for (Token& t : withPinyin) {
      const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(t.text.data()) - before;
      t.text = std::string_view(text.data() + offset, t.text.size());
    }
  }
  for (const PinyinSpelt& s : spelt)
    withPinyin[s.at].text = std::string_view(text).substr(used + s.offset, s.length);
  tokens.swap(withPinyin);
}

void Segmenter::State::shrinkAfter(std::size_t units) {
  if (units <= kKeepUnits) return;
  const auto giveBack = [](auto& buffer) {
    if (buffer.capacity() > kKeepUnits) std::remove_reference_t<decltype(buffer)>().swap(buffer);
  };
  giveBack(normalised);
  giveBack(byteOffsets);
  giveBack(charIndex);
  giveBack(itemEnds);
  giveBack(spans);
  giveBack(withPinyin);
  giveBack(pinyinText);
  giveBack(longWords);
  giveBack(sliceText);
  if (sliceTokens.capacity() > 4 * kSliceTokens) std::vector<Token>().swap(sliceTokens);
  utf8Map.shrink(kKeepUnits);
  segmentState.resetAndShrink(kKeepUnits / 4);
}

Segmenter::Segmenter(const Dictionary& dictionary) : state_(std::make_unique<State>(dictionary)) {}
Segmenter::~Segmenter() = default;
Segmenter::Segmenter(Segmenter&&) noexcept = default;
Segmenter& Segmenter::operator=(Segmenter&&) noexcept = default;

const Dictionary& Segmenter::dictionary() const {
  return state_->dictionary;
}

void Segmenter::segment(std::string_view input, Items& out, Encoding encoding) {
  State& s = *state_;
  const bool asGiven = s.segmentDocument(input, encoding);
  s.collectItems(out, asGiven ? input : std::string_view());
  s.shrinkAfter(s.normalised.size());
}

void Segmenter::segment(std::u16string_view input, Items& out) {
  State& s = *state_;
  s.invalidSequences = 0;
  normaliseInto(input, s.normalised);
  segmentNormalised(s.segmentState, s.table, s.normalised);
  s.collectItems(out);
  s.shrinkAfter(s.normalised.size());
}

Items Segmenter::segment(std::string_view input, Encoding encoding) {
  Items out;
  segment(input, out, encoding);
  return out;
}

Items Segmenter::segment(std::u16string_view input) {
  Items out;
  segment(input, out);
  return out;
}

namespace {

void checkTokenizable(std::u16string_view input) {
  if (input.size() >= std::numeric_limits<uint32_t>::max()) {
    throw Error("a document of 4G code units or more cannot be tokenised; cut it into lines");
  }
}

}  // namespace

void Segmenter::tokenize(std::string_view input, const TokenOptions& options, Tokens& out,
                         Encoding encoding) {
  State& s = *state_;
  s.decodeAndNormalise(input, encoding, true);
  const bool hyphenated = tokenizeNormalised(s.table, s.normalised, options, s.spans, s.longWords);
  if (options.stopWords) {
    s.stopWords.reset();
    s.dropStopWords(options);
  }
  const std::size_t units = s.normalised.size();
  out.tokens_.clear();
  s.makeTokens(0, units, out.tokens_, out.text_, [&](std::size_t unit) -> std::size_t {
    return unit < units ? s.byteOffsets[unit] : input.size();
  });
  if (hyphenated) s.addJoinedForms(out.tokens_, out.text_);
  if (options.pinyin && options.mode == TokenMode::Index) s.addPinyin(out.tokens_, out.text_);
  s.shrinkAfter(units);
}

void Segmenter::tokenize(std::u16string_view input, const TokenOptions& options, Tokens& out) {
  checkTokenizable(input);
  State& s = *state_;
  s.invalidSequences = 0;
  s.surrogates = indexCodePoints(input, s.charIndex);
  s.foldedUtf8 = {};
  foldForTokensInto(input, s.normalised);
  const bool hyphenated = tokenizeNormalised(s.table, s.normalised, options, s.spans, s.longWords);
  if (options.stopWords) {
    s.stopWords.reset();
    s.dropStopWords(options);
  }
  out.tokens_.clear();
  s.makeTokens(0, s.normalised.size(), out.tokens_, out.text_,
               [](std::size_t unit) { return unit; });
  if (hyphenated) s.addJoinedForms(out.tokens_, out.text_);
  if (options.pinyin && options.mode == TokenMode::Index) s.addPinyin(out.tokens_, out.text_);
  s.shrinkAfter(s.normalised.size());
}

Tokens Segmenter::tokenize(std::string_view input, const TokenOptions& options, Encoding encoding) {
  Tokens out;
  tokenize(input, options, out, encoding);
  return out;
}

Tokens Segmenter::tokenize(std::u16string_view input, const TokenOptions& options) {
  Tokens out;
  tokenize(input, options, out);
  return out;
}

bool Segmenter::tokenize(std::string_view input, const TokenOptions& options, Encoding encoding,
                         TokenCallback callback, void* context) {
  State& s = *state_;
  s.decodeAndNormalise(input, encoding, true);
  const std::size_t units = s.normalised.size();
  const auto unitOffset = [&](std::size_t unit) -> std::size_t {
    return unit < units ? s.byteOffsets[unit] : input.size();
  };
  TokenStream stream(s.table, s.normalised, options, s.longWords);
  s.stopWords.reset();
  const bool pinyin = options.pinyin && options.mode == TokenMode::Index;
  bool finished = true;
  while (finished) {
    s.spans.clear();
    if (!stream.next(s.spans, State::kSliceTokens) || s.spans.empty()) break;
    if (options.stopWords) {
      s.dropStopWords(options);
      if (s.spans.empty()) continue;  // a slice of stop words only
    }
    // The slice's tokens lie in the units from the first start to the last end.
    std::size_t lo = s.spans.front().start, hi = lo;
    for (const TokenSpan& span : s.spans) {
      lo = std::min<std::size_t>(lo, span.start);
      hi = std::max<std::size_t>(hi, span.end);
    }
    s.sliceTokens.clear();
    s.makeTokens(lo, hi, s.sliceTokens, s.sliceText, unitOffset);
    if (stream.hyphenatedParts()) s.addJoinedForms(s.sliceTokens, s.sliceText);
    if (pinyin) s.addPinyin(s.sliceTokens, s.sliceText);
    for (const Token& t : s.sliceTokens) {
      if (!callback(context, t)) {
        finished = false;
        break;
      }
    }
  }
  s.shrinkAfter(units);
  return finished;
}

std::size_t Segmenter::appendItemKeys(std::string_view document, Encoding encoding,
                                      std::vector<WordKey>& keys) {
  State& s = *state_;
  s.segmentDocument(document, encoding);
  const std::size_t before = keys.size();
  forEachItem(s.segmentState, [&keys](std::u16string_view item) {
    const WordIndex::Key k = WordIndex::keyOf(item);
    WordKey key;
    key.bucket_ = k.bucket;
    key.hash_ = k.hash;
    key.fingerprint_ = k.fingerprint;
    keys.push_back(key);
  });
  s.shrinkAfter(s.normalised.size());
  return keys.size() - before;
}

std::size_t Segmenter::invalidSequences() const {
  return state_->invalidSequences;
}

}  // namespace tavrin
