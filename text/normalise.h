// Normalising a text before it is segmented: traditional characters to simplified ones (FToJ),
// then lower case. Both steps map one code unit to one, so a position in the normalised text is the
// same position in the text as given.
//
// Ownership: none; the map is computed during the build and compiled in. Thread safety: may be
// called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// FToJ, then lower-casing.
std::u16string normaliseText(std::u16string_view input);

// The same, written into `out` (resized to the input's length), so a reused buffer does not
// allocate.
void normaliseInto(std::u16string_view input, std::u16string& out);

// The map behind them all: normaliseText changes each code unit u into normaliseMap()[u].
const char16_t* normaliseMap();

// The same in place, for a text whose form as given is not needed afterwards: no second copy.
// Surrogates become "?" (see FToJ), so count code points before.
void normaliseInPlace(std::u16string& text);

}  // namespace tavrin
