/*
 * Turns ICU's character data into a fold table and a kind table, and gives the same kinds of
 * answer for single code points. The fold steps run in a fixed order (width, ideograph
 * unification, normalise map), each working on the result of the one before. Kinds are computed
 * from the code point as it stands, so a caller that wants the kind of folded text looks up the
 * folded unit.
 */
#include "text/token_maps.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <stdexcept>

#include "text/token_chars.h"

namespace tavrin {

namespace {

// The instance belongs to ICU and must not be closed.
const UNormalizer2* nfc() {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* n = unorm2_getNFCInstance(&status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU has no NFC normalizer data");
  return n;
}

// A compatibility ideograph's unified form: the single code point of its canonical decomposition
// (every Han character that has a one-character decomposition is one of them); else c.
UChar32 unifiedIdeograph(UChar32 c) {
  if (!u_hasBinaryProperty(c, UCHAR_IDEOGRAPHIC)) return c;
  UChar buffer[4];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = unorm2_getRawDecomposition(nfc(), c, buffer, 4, &status);
  if (U_FAILURE(status) || length <= 0) return c;
  UChar32 unified = 0;
  int32_t i = 0;
  U16_NEXT(buffer, i, length, unified);
  // U+F900 decomposes to U+8C48 alone, so i and length are both 1 and the unified form is
  // returned; a longer decomposition leaves i short of length and c is kept.
  return i == length ? unified : c;
}

bool isSurrogate(UChar32 c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

uint16_t tokenCharOf(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(c, &status);
  // The script has to fit the eight bits above kScriptShift.
  if (U_FAILURE(status) || script < 0 || script > 0xFF) script = USCRIPT_UNKNOWN;
  const bool alphabetic = u_isUAlphabetic(c);
  const bool numeric = u_getNumericValue(c) != U_NO_NUMERIC_VALUE;
  const int8_t category = u_charType(c);
  TokenChar kind = TokenChar::Other;
  uint16_t flags = 0;
  // Han is tested first because 〇 is a letter number and 一 has a numeric value: a later test would
  // make them Numeral.
  if (alphabetic && script == USCRIPT_HAN) {
    kind = TokenChar::Han;
    if (numeric) flags = kHanNumeralBit;
  } else if (category == U_DECIMAL_DIGIT_NUMBER) {
    kind = TokenChar::Digit;
  } else if (category == U_LETTER_NUMBER || (numeric && !alphabetic)) {
    kind = TokenChar::Numeral;
  } else if (alphabetic) {
    kind = TokenChar::Letter;
  } else if (U_GET_GC_MASK(c) & U_GC_M_MASK) {
    kind = TokenChar::Mark;
  }
  if (isSurrogate(c)) kind = TokenChar::Other;
  return static_cast<uint16_t>((static_cast<uint16_t>(script) << kScriptShift) | flags |
                               static_cast<uint16_t>(kind));
}

CodeUnitMap computeTokenFoldMap() {
  const CodeUnitMap normalise = computeNormaliseMap();
  CodeUnitMap map{};
  for (UChar32 c = 0; c <= 0xFFFF; ++c) {
    if (isSurrogate(c)) {
      map[c] = static_cast<char16_t>(c);
      continue;
    }
    UChar32 f = c;
    if (c >= 0xFF01 && c <= 0xFF5E) {
      f = c - 0xFEE0;
    } else if (c == 0x3000) {
      f = u' ';
    }
    const UChar32 unified = unifiedIdeograph(f);
    // U+FACF decomposes to U+2284A, which needs two units, so it keeps its own form and positions
    // do not shift.
    if (unified <= 0xFFFF && !isSurrogate(unified)) f = unified;
    char16_t n = normalise[f];
    if (n == u'?' && f != u'?') {
      // Outside code page 936: kept, only lower-cased, where the classic map gives "?".
      const UChar32 lower = u_tolower(f);
      n = static_cast<char16_t>(lower <= 0xFFFF && !isSurrogate(lower) ? lower : f);
    }
    map[c] = n;
  }
  return map;
}

TokenCharMap computeTokenCharMap() {
  TokenCharMap map{};
  // The counter is wider than 16 bits, as one of 16 bits would wrap and never pass 0xFFFF.
  for (UChar32 c = 0; c <= 0xFFFF; ++c) map[c] = tokenCharOf(c);
  return map;
}

UChar32 foldSupplementary(UChar32 c) {
  UChar32 f = c;
  if (c >= 0x2F800 && c <= 0x2FA1F) {
    const UChar32 unified = unifiedIdeograph(c);
    // U+2F800 unifies to U+4E3D, a single unit, so it stays as it is.
    if (unified > 0xFFFF) f = unified;
  }
  const UChar32 lower = u_tolower(f);
  return lower > 0xFFFF ? lower : f;
}

}  // namespace tavrin
