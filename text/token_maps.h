// The two per-code-unit tables behind the token path's character handling, computed from ICU's
// character properties and the normalise map: what each code unit becomes when a text is folded
// for tokens (text/token_fold.h) and what kind of character the result is (text/token_chars.h).
// The build runs this once, in the host tool that writes the other maps, so the program does not
// compute them at start-up; the tests run it again to check the compiled tables against the ICU
// they run with. tokenCharOf() is also what the token path asks, at run time, about characters
// outside the Basic Multilingual Plane, which the tables do not hold.
//
// Ownership: the caller owns the returned arrays. Thread safety: may be called from any thread.
#pragma once

#include <unicode/umachine.h>

#include <array>
#include <cstdint>

#include "text/code_unit_maps.h"

namespace tavrin {

using TokenCharMap = std::array<uint16_t, 0x10000>;

// What foldForTokens turns each code unit into, before the contextual rule for U+25CB: full-width
// forms U+FF01..U+FF5E to ASCII, U+3000 to a space, compatibility ideographs to their unified
// forms, then the normalise map (FToJ, lower case), except that a character the normalise map
// would turn into "?" (one outside code page 936) stays itself, lower-cased. Surrogate halves stay
// as they are.
CodeUnitMap computeTokenFoldMap();

// The class of each code unit, as tokenCharOf() gives it; surrogate halves are TokenChar::Other.
TokenCharMap computeTokenCharMap();

// What a code point is to the token run splitter (see text/token_chars.h for the encoding).
uint16_t tokenCharOf(UChar32 c);

// The code point's folded form when it lies outside the Basic Multilingual Plane: lower case,
// compatibility ideographs unified, as long as the result stays outside it (so its length in code
// units does not change); else c.
UChar32 foldSupplementary(UChar32 c);

}  // namespace tavrin
