// The SQL function tavrin_query(text [, folder [, rule]]): what a user typed into a search box, as
// an FTS5 query that ranks well with bm25() and cannot be a syntax error. Every term is a quoted
// string (FTS5 reads `人民银行,发布`, `C++`, `title:x`, AND, OR, NOT and NEAR as its own syntax
// otherwise), the terms of tavrin/query.h:
//
//   tavrin_query('书签有什么作用？')  ->  "书签" OR "有" OR "什么" OR "作用"
//   tavrin_query('道同是谁')          ->  "道" OR "同" OR "道同" OR "是" OR "谁"
//   tavrin_query('"北京大学" 图书馆') ->  "北京大学" OR "图书馆"
//   tavrin_query('zhoujie')           ->  "zhoujie"*
//
// rule 'any' (the default) ORs the terms; 'all' ANDs the pieces (each itself, or all the words of
// its cover) and phrases, and ORs the joined terms beside the first, so they add to the rank
// without changing which rows match. Text without a token gives `""`, which matches nothing.
// `folder` names the dictionary, as the table's tokenize option does (NULL: the extension's
// default).
//
// Ownership: each thread keeps one segmenter for the folder it used last. Thread safety: may be
// called from any thread.
#pragma once

#include <sqlite3.h>
#include <tavrin/query.h>

#include <string>
#include <string_view>

namespace tavrin_sqlite {

// The FTS5 query for `typed`, with the dictionary of `folder` ("" for the extension's default).
std::string typedQuery(std::string_view typed, std::string_view folder,
                       tavrin::QueryRule rule = tavrin::QueryRule::Any);

// Registers tavrin_query() on the connection.
int registerTypedQuery(sqlite3* db);

}  // namespace tavrin_sqlite
