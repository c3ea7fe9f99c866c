// Lower-casing one code unit for one (ICU's simple case mapping); a character whose lower-case form
// would change the length stays as it is.
//
// Ownership: none. Thread safety: may be called from any thread.
#pragma once

#include <string>

namespace tavrin {

void lowerCaseInPlace(std::u16string& text);

}  // namespace tavrin
