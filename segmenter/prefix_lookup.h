// Dictionary lookups for the word matcher: which prefix of a short window, longest first, is a
// dictionary word. The answer is the one that asking hmx(prefix, wordTag) of each prefix in turn
// would give, but the bucket hash and fingerprint of all prefixes are built in one pass over the
// window (dictionary/prefix_hashes.h), and all prefixes are asked before any answer is looked at,
// so that the memory reads overlap instead of waiting for each other: through the lookup filter and
// the packed keys, which the dictionary must have built (DictionaryTable::buildFastLookup). A
// window that holds a space is asked of hmx, which trims it. The word matcher asks
// about whole runs at once (segmenter/word_masks.h) and comes here only for runs the masks do not
// cover.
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
