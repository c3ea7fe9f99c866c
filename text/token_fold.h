// Folding a text for tokens, the form in which documents and queries are cut into tokens:
// full-width forms U+FF01..U+FF5E become ASCII ("１９９７" is "1997") and U+3000 a space;
// compatibility ideographs become their unified forms; U+25CB ○ beside a Han numeral becomes 〇
// ("二○○一" is "二〇〇一"); then FToJ and lower case, for letters of every script. Unlike
// normaliseText, no character becomes "?" and surrogate pairs are kept. Every step maps one code
// unit to one (a pair to a pair), so a position in the folded text is the same position in the text
// as given.
//
// Ownership: none; the map is computed during the build and compiled in. Thread safety: may be
// called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Folds `text` in place. Returns true when folding changed no unit but ASCII capitals (into small
// letters) and units that became ASCII punctuation or a space (the full-width comma U+FF0C,
// U+3000), none of which a token holds (the full stop and the joiners - + # & _, which a token may
// hold, count as changed): then every token's UTF-8 is that of the text as given, with
// its ASCII capitals made small. False when anything else may have changed (a surrogate pair and
// U+25CB count, without a closer look), and for every text that holds a surrogate.
bool foldForTokens(std::u16string& text);

// The same, written into `out` (resized to the input's length), so a reused buffer does not
// allocate.
void foldForTokensInto(std::u16string_view input, std::u16string& out);

// The map behind them for one code unit, before the rule for U+25CB and for pairs.
const char16_t* tokenFoldMap();

}  // namespace tavrin
