#include "text/code_unit_maps.h"

#include <unicode/localpointer.h>
#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <stdexcept>
#include <string>

#include "text/lowercase.h"

namespace tavrin {

namespace {

struct TsPair {
  char16_t traditional;
  char16_t simplified;
};

constexpr TsPair kTsPairs[] = {
#include "ts_characters.inc"
};

// A code unit passes as itself when ICU's windows-936 converter maps it to bytes and back to the
// same character (its round-trip set); every other one, surrogate halves included, becomes "?",
// the substitution character of the conversion through the code page.
CodeUnitMap representableMap() {
  UErrorCode status = U_ZERO_ERROR;
  icu::LocalUConverterPointer conv(ucnv_open("windows-936", &status));
  if (U_FAILURE(status)) throw std::runtime_error("ICU has no windows-936 converter");
  icu::LocalUSetPointer set(uset_openEmpty());
  ucnv_getUnicodeSet(conv.getAlias(), set.getAlias(), UCNV_ROUNDTRIP_SET, &status);
  if (U_FAILURE(status)) throw std::runtime_error("ICU cannot list the windows-936 characters");
  CodeUnitMap map{};
  for (UChar32 c = 0; c <= 0xFFFF; ++c) {
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    map[c] = !surrogate && uset_contains(set.getAlias(), c) ? static_cast<char16_t>(c) : u'?';
  }
  return map;
}

}  // namespace

CodeUnitMap computeFToJMap() {
  const CodeUnitMap representable = representableMap();
  CodeUnitMap map = representable;
  // Every pair applies as written, and a character is converted once: in a chain such as
  // 薴 -> 苧 and 苧 -> 苎, 薴 becomes 苧 (not 苎), so each pair is checked against the code page
  // alone, never against what an earlier pair did.
  for (const TsPair& p : kTsPairs) {
    // The generator keeps only pairs that code page 936 can represent; a hand-edited table with
    // other pairs must not turn a "?" back into a character.
    if (representable[p.traditional] == p.traditional &&
        representable[p.simplified] == p.simplified) {
      map[p.traditional] = p.simplified;
    }
  }
  return map;
}

CodeUnitMap computeNormaliseMap() {
  const CodeUnitMap ftoj = computeFToJMap();
  std::u16string all(ftoj.begin(), ftoj.end());
  lowerCaseInPlace(all);
  CodeUnitMap map{};
  for (std::size_t c = 0; c < all.size(); ++c) map[c] = all[c];
  return map;
}

}  // namespace tavrin
