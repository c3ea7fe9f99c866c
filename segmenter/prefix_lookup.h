// Dictionary lookups for the word matcher: which prefix of a short window, longest first, is a
// dictionary word. The answer is the one that asking hmx(prefix, wordTag) of each prefix in turn
// would give, but the bucket hash and fingerprint of all prefixes are built in one pass over the
// window, and the bucket heads of all prefixes are read before any chain is walked, so that the
// memory reads overlap instead of waiting for each other.
//
// Ownership: none; reads the dictionary only.
// Thread safety: may be called from any thread while the dictionary is not being changed.
#pragma once

#include <cstddef>
#include <string_view>

#include "dictionary/table.h"

namespace tavrin {

// The longest window the matcher ever asks about (12, or 13 at one position of a run).
inline constexpr std::size_t kMaxCandidateLength = 13;

// Length of the longest prefix of window, of at least 2 and at most window.size() characters, that
// the dictionary holds under wordTag; 0 when none is. window.size() must not exceed
// kMaxCandidateLength.
std::size_t longestWordPrefix(const DictionaryTable& dictionary, std::u16string_view window);

}  // namespace tavrin
