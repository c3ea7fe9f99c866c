// foldForTokens: one lookup per code unit in a map computed during the build; only pairs
// (characters outside the Basic Multilingual Plane) and U+25CB take a slower way.
#include "text/token_fold.h"

#include <unicode/utf16.h>

#include <array>

#include "text/token_chars.h"
#include "text/token_maps.h"

namespace tavrin {

namespace {

// Computed during the build (text/token_maps.h).
constexpr std::array<char16_t, 0x10000> kTokenFoldMap = {
#include "token_fold_map.inc"
};

constexpr char16_t kWhiteCircle = 0x25CB;  // ○, often typed for the numeral zero

// Bit c of the table: unit c needs a closer look, because the map changes it into more than
// foldForTokens' answer allows (an ASCII capital into its small letter, anything else into ASCII
// punctuation or a space), or because foldRare must see it (a lead surrogate, a unit that folds to
// ○), or because it is a surrogate (so that the answer tells a caller that the text holds none).
// One read per unit tells all of them, so the loop of fold() tests one bit. 8 KB.
// The ASCII punctuation that a token may hold: the full stop of 3.14 and the joiners of mixed runs
// (segmenter/mixed_runs.h), whose full-width forms a token then holds folded.
constexpr bool isTokenJoiner(char16_t f) {
  return f == u'.' || f == u'-' || f == u'+' || f == u'#' || f == u'&' || f == u'_';
}

using UnitBits = std::array<uint64_t, 0x10000 / 64>;
constexpr UnitBits closerLook() {
  UnitBits bits{};
  for (uint32_t c = 0; c < 0x10000; ++c) {
    const char16_t f = kTokenFoldMap[c];
    const bool capital = c >= u'A' && c <= u'Z';
    const bool punctuation = f < 0x80 && !(f >= u'0' && f <= u'9') && !(f >= u'a' && f <= u'z') &&
                             !(f >= u'A' && f <= u'Z') && !isTokenJoiner(f);
    const bool allowed = capital ? f == c + (u'a' - u'A') : f == c || punctuation;
    if (!allowed || U16_IS_SURROGATE(c) || f == kWhiteCircle)
      bits[c / 64] |= uint64_t{1} << (c % 64);
  }
  return bits;
}
constexpr UnitBits kCloserLook = closerLook();

constexpr char16_t kHanZero = 0x3007;  // 〇

bool isHanNumeral(char16_t folded) {
  return (tokenCharMap()[folded] & kHanNumeralBit) != 0;
}

// Whether the ○ at i stands for 〇: the character before it (already folded, so an earlier ○ that
// became 〇 counts) or the first one after its own row of ○ is a Han numeral.
bool circleIsZero(std::u16string_view folded, std::u16string_view input, std::size_t i) {
  if (i > 0 && isHanNumeral(folded[i - 1])) return true;
  std::size_t k = i + 1;
  while (k < input.size() && kTokenFoldMap[input[k]] == kWhiteCircle) ++k;
  return k < input.size() && isHanNumeral(kTokenFoldMap[input[k]]);
}

// The unit at i, a lead surrogate or one that folds to ○, whose map entry fold() has written: a
// pair is folded as one character, and a ○ that stands for 〇 becomes it. Returns the last unit
// written. Out of the loop in fold(), which then keeps little in registers.
[[gnu::noinline]] std::size_t foldRare(std::u16string_view input, char16_t* out, std::size_t i) {
  const char16_t c = input[i];
  if (U16_IS_LEAD(c)) {
    if (i + 1 < input.size() && U16_IS_TRAIL(input[i + 1])) {
      const UChar32 folded = foldSupplementary(U16_GET_SUPPLEMENTARY(c, input[i + 1]));
      out[i] = U16_LEAD(folded);
      out[i + 1] = U16_TRAIL(folded);
      return i + 1;
    }
  } else if (circleIsZero(std::u16string_view(out, i), input, i)) {
    out[i] = kHanZero;
  }
  return i;
}

// Writes the folded form of input into out (which may be input itself, or as long as it): every
// unit through the map, and the rare ones once more through foldRare. Returns foldForTokens'
// answer.
bool fold(std::u16string_view input, char16_t* out) {
  const std::size_t n = input.size();
  bool asGiven = true;
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = input[i];
    const char16_t f = kTokenFoldMap[c];
    out[i] = f;
    if (((kCloserLook[c / 64] >> (c % 64)) & 1) != 0) [[unlikely]] {
      asGiven = false;
      if (U16_IS_LEAD(c) | (f == kWhiteCircle)) i = foldRare(input, out, i);
    }
  }
  return asGiven;
}

}  // namespace

const char16_t* tokenFoldMap() {
  return kTokenFoldMap.data();
}

bool foldForTokens(std::u16string& text) {
  return fold(text, text.data());
}

void foldForTokensInto(std::u16string_view input, std::u16string& out) {
  out.resize(input.size());
  fold(input, out.data());
}

}  // namespace tavrin
