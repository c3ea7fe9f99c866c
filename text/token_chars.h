// Character kinds of the token path: which run a character may start or continue, judged by ICU's
// character properties (script, alphabetic, numeric type, general category) rather than by ranges
// of code points, so that letters and digits of every script, and Han characters of every block,
// are kept. The classic splitter (segmenter/classes.h) does not use them.
//
// Ownership: none; the table of the Basic Multilingual Plane is computed during the build and
// compiled in. Thread safety: may be called from any thread.
#pragma once

#include <array>
#include <cstdint>

namespace tavrin {

// The low three bits of a character's entry.
enum class TokenChar : uint8_t {
  Other = 0,    // separates runs: spaces, punctuation, symbols, lone surrogates
  Han = 1,      // a Han character of any block: alphabetic and of the Han script (〇 and 々 too)
  Digit = 2,    // a decimal digit of any script (general category Nd)
  Numeral = 3,  // any other number that is not Han: circled, Roman, superscript, fractions
  Letter = 4,   // an alphabetic character of any script but Han: Latin, Cyrillic, kana, Hangul...
  Mark = 5,     // a combining mark that is not alphabetic (U+0301): goes on a run, starts none
};
// Bit 3: a Han character with a numeric value (一, 十, 亿, 〇), beside which U+25CB counts as 〇.
inline constexpr uint16_t kHanNumeralBit = 0x8;
// Bits 8..15: the character's script (UScriptCode; every code is below 256).
inline constexpr int kScriptShift = 8;

inline constexpr TokenChar tokenCharKind(uint16_t entry) {
  return static_cast<TokenChar>(entry & 0x7);
}
inline constexpr uint8_t tokenCharScript(uint16_t entry) {
  return static_cast<uint8_t>(entry >> kScriptShift);
}

// The entries of the Basic Multilingual Plane, one per code unit (text/token_chars.cpp); inline, as
// the run splitter asks it at every run.
extern const std::array<uint16_t, 0x10000> kTokenCharMap;
inline const uint16_t* tokenCharMap() {
  return kTokenCharMap.data();
}

}  // namespace tavrin
