// The SQL function tavrin_query(text [, folder]): what a user typed into a search box, as an FTS5
// query that cannot be a syntax error. FTS5 reads `人民银行,发布`, `C++`, `中美-贸易`, `3.14`,
// `title:x`, quotes, and the words AND, OR, NOT and NEAR as its own syntax; this function makes
// every word a quoted string instead:
//
//   tavrin_query('人民银行,发布 C++')  ->  "人民银行" "发布" "c"
//
// The text is cut into tokens as a query is (the pieces only). Touching Han pieces, a Han run,
// make one quoted phrase of the run's source text, which the tokenizer cuts again into the same
// pieces; every other token (a Latin word, a number) is a quoted string of its own. The strings
// are ANDed, as FTS5 ANDs words side by side. Text without a token gives `""`, which matches
// nothing. `folder` names the dictionary, as the table's tokenize option does.
//
// Ownership: each thread keeps one segmenter for the folder it used last. Thread safety: may be
// called from any thread.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace tavrin_sqlite {

// The FTS5 query for `typed`, with the dictionary of `folder` ("" for the extension's default).
std::string typedQuery(std::string_view typed, std::string_view folder);

// Registers tavrin_query() on the connection.
int registerTypedQuery(sqlite3* db);

}  // namespace tavrin_sqlite
