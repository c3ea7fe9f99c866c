// The FTS5 auxiliary functions tavrin_highlight() and tavrin_snippet(): highlight() and snippet()
// with the same arguments, but marking exactly the tokens that matched.
//
//   SELECT tavrin_highlight(docs, 0, '[', ']') FROM docs WHERE docs MATCH '系统';
//     -> 供電[系統]   (FTS5's highlight() gives [供電系統]: it marks the piece at the position)
//   SELECT tavrin_snippet(docs, -1, '[', ']', '…', 10) FROM docs WHERE docs MATCH '系统';
//
// The rule: at each position where a phrase matched, the index holds the words that start there
// (and the character there); the token marked is the one whose text is the query's token there
// (for the last token of a prefix query, the shortest word of two or more characters that begins
// with it, else the character). The characters
// that fill the positions inside a query's Han words (sqlite/unit_positions.h) are never marked
// by themselves. A phrase is marked from the start of
// its first token to the end of its last; marks that overlap become one. Where the query's tokens
// cannot be known (sqlite/query_log.h), the piece is marked, as highlight() does.
//
// tavrin_snippet() picks, in the given column or (column -1) in any, the window of at most N
// positions (1 to 64) that holds the most different phrases, preferring one that starts a
// sentence (after 。！？；.!?; or a line end); text cut off at either end is shown by the
// ellipsis.
//
// Ownership: FTS5 owns the per-query state (xSetAuxdata). Thread safety: as FTS5's own functions.
#pragma once

#include <sqlite3.h>

namespace tavrin_sqlite {

// Registers tavrin_highlight and tavrin_snippet with FTS5.
int registerHighlightFunctions(fts5_api* api);

}  // namespace tavrin_sqlite
