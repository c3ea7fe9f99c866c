#include "text/lowercase.h"

#include <unicode/uchar.h>

namespace tavrin {

void lowerCaseInPlace(std::u16string& text) {
  for (char16_t& c : text) {
    if (c < 0x80) {
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
      continue;
    }
    // Surrogate halves come back unchanged; a lower-case form outside the BMP would take two code
    // units, so such a character stays as it is.
    const UChar32 lower = u_tolower(c);
    if (lower <= 0xFFFF) c = static_cast<char16_t>(lower);
  }
}

}  // namespace tavrin
