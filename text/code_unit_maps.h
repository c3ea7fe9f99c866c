// The two per-code-unit maps behind FToJ and normaliseText, computed from ICU (the windows-936
// round-trip set and u_tolower) and the compiled-in traditional-to-simplified table. The build runs
// this once, in a host tool that writes the maps as an include file, so the program does not
// compute them at start-up; the tests run it again to check that the compiled maps equal what the
// ICU on that machine gives.
//
// Ownership: the caller owns the returned arrays. Thread safety: may be called from any thread.
#pragma once

#include <array>

namespace tavrin {

using CodeUnitMap = std::array<char16_t, 0x10000>;

// What FToJ turns each UTF-16 code unit into.
CodeUnitMap computeFToJMap();

// What normaliseText turns each code unit into: FToJ, then lower-casing.
CodeUnitMap computeNormaliseMap();

}  // namespace tavrin
