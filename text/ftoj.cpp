#include "text/ftoj.h"

#include <unicode/localpointer.h>
#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <array>
#include <stdexcept>

namespace tavrin {

namespace {

struct TsPair {
  char16_t traditional;
  char16_t simplified;
};

constexpr TsPair kTsPairs[] = {
#include "ts_characters.inc"
};

// What FToJ turns each UTF-16 code unit into. Built once: the code page check and the character
// table collapse into one array lookup per code unit.
class CodeUnitMap {
 public:
  CodeUnitMap() {
    markRepresentable();
    // Every pair applies as written, and a character is converted once: in a chain such as
    // 薴 -> 苧 and 苧 -> 苎, 薴 becomes 苧 (not 苎), so each pair is checked against the code page
    // alone, never against what an earlier pair did.
    const std::array<char16_t, 0x10000> representable = map_;
    for (const TsPair& p : kTsPairs) {
      // The generator keeps only pairs that code page 936 can represent; a hand-edited table with
      // other pairs must not turn a "?" back into a character.
      if (representable[p.traditional] == p.traditional &&
          representable[p.simplified] == p.simplified) {
        map_[p.traditional] = p.simplified;
      }
    }
  }

  char16_t operator[](char16_t c) const { return map_[c]; }

 private:
  // A code unit passes as itself when ICU's windows-936 converter maps it to bytes and back to the
  // same character (its round-trip set); every other one, surrogate halves included, becomes "?",
  // the substitution character of the conversion through the code page.
  void markRepresentable() {
    UErrorCode status = U_ZERO_ERROR;
    icu::LocalUConverterPointer conv(ucnv_open("windows-936", &status));
    if (U_FAILURE(status)) throw std::runtime_error("ICU has no windows-936 converter");
    icu::LocalUSetPointer set(uset_openEmpty());
    ucnv_getUnicodeSet(conv.getAlias(), set.getAlias(), UCNV_ROUNDTRIP_SET, &status);
    if (U_FAILURE(status)) throw std::runtime_error("ICU cannot list the windows-936 characters");
    for (UChar32 c = 0; c <= 0xFFFF; ++c) {
      const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
      map_[c] = !surrogate && uset_contains(set.getAlias(), c) ? static_cast<char16_t>(c) : u'?';
    }
  }

  std::array<char16_t, 0x10000> map_{};
};

const CodeUnitMap& codeUnitMap() {
  static const CodeUnitMap map;
  return map;
}

}  // namespace

void FToJInPlace(std::u16string& text) {
  const CodeUnitMap& map = codeUnitMap();
  for (char16_t& c : text) c = map[c];
}

std::u16string FToJ(std::u16string_view Str) {
  std::u16string out(Str);
  FToJInPlace(out);
  return out;
}

}  // namespace tavrin
