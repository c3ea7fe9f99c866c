// Character classes of the run splitter: ban() says which kind of run may start at a character,
// bn3/bn4/bn5 whether a Han, number or Latin run goes on. A character is judged by its UTF-16 code
// unit; characters missing from a too-short argument count as class 0.
//
// Ownership: none; pure functions. Thread safety: may be called from any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrin {

inline constexpr uint8_t CLASS_OTHER = 0;  // starts no run and ends every run: separators, capitals
inline constexpr uint8_t CLASS_HAN = 3;    // a Han character (U+4E00..U+9FA5, U+F900..U+FA2D)
inline constexpr uint8_t CLASS_NUMBER = 4;  // a digit 0-9, which starts a number run
inline constexpr uint8_t CLASS_LATIN = 5;   // a lower-case letter a-z, which starts a Latin run

// Class of the first character: CLASS_HAN, CLASS_NUMBER, CLASS_LATIN or CLASS_OTHER.
uint8_t ban(std::u16string_view hds);
// CLASS_HAN when the first character is Han, else 0.
uint8_t bn3(std::u16string_view hds);
// hds = (last character of the run, candidate, character after it): CLASS_NUMBER when the candidate
// joins a number run (a digit; a full stop between two digits; a lower-case letter), else 0.
uint8_t bn4(std::u16string_view hds);
// CLASS_LATIN when the first character is a digit or a lower-case ASCII letter, else 0.
uint8_t bn5(std::u16string_view hds);

// The same tests on single code units, for the splitter's scan. U+0000 stands for a missing
// character: it is class 0 for every test.
inline constexpr bool isHanUnit(char16_t c) {
  return (c >= 0x4E00 && c <= 0x9FA5) || (c >= 0xF900 && c <= 0xFA2D);
}
inline constexpr bool isDigitUnit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
inline constexpr bool isLowerLatinUnit(char16_t c) {
  return c >= u'a' && c <= u'z';
}

inline constexpr uint8_t banUnit(char16_t c) {
  if (isHanUnit(c)) return CLASS_HAN;
  if (isDigitUnit(c)) return CLASS_NUMBER;
  if (isLowerLatinUnit(c)) return CLASS_LATIN;
  return CLASS_OTHER;
}
inline constexpr uint8_t bn3Unit(char16_t c) {
  return isHanUnit(c) ? CLASS_HAN : CLASS_OTHER;
}
inline constexpr uint8_t bn4Units(char16_t before, char16_t c, char16_t after) {
  if (isDigitUnit(c)) return CLASS_NUMBER;
  if (c == u'.' && isDigitUnit(before) && isDigitUnit(after)) return CLASS_NUMBER;
  if (isLowerLatinUnit(c)) return CLASS_NUMBER;
  return CLASS_OTHER;
}
inline constexpr uint8_t bn5Unit(char16_t c) {
  return (isDigitUnit(c) || isLowerLatinUnit(c)) ? CLASS_LATIN : CLASS_OTHER;
}

}  // namespace tavrin
