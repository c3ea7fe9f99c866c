// Traditional-to-simplified conversion. Every traditional character that has a one-character
// simplified form is replaced by it; a character that code page 936 (GBK) cannot represent becomes
// "?", one for one; everything else stays as it is. The result has as many code units as the input,
// and the whole text is converted, U+0000 included.
//
// Ownership: none; the lookup array is computed from ICU and the character table during the build
// and compiled in.
// Thread safety: may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// The text with traditional characters made simplified and characters that GBK lacks made "?".
std::u16string FToJ(std::u16string_view Str);

// The same conversion, in place.
void FToJInPlace(std::u16string& text);

}  // namespace tavrin
