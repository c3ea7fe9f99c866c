// The FTS5 tokenizer `tavrin`: documents are tokenised in index mode (each piece, then the other
// words that start inside it as colocated tokens), queries in query mode (the pieces only), with
// the byte offsets of the source text, so highlight() and snippet() mark what was typed. FTS5's
// positions are made tavrin's, which count Han characters, by filling each position inside a Han
// token with its character (sqlite/unit_positions.h), so phrases match exactly where their text
// is and every Han character of a document can be found by itself.
//
//   CREATE VIRTUAL TABLE docs USING fts5(body, tokenize = 'tavrin');
//   CREATE VIRTUAL TABLE docs USING fts5(body, tokenize = 'tavrin /path/to/dic');
//   CREATE VIRTUAL TABLE docs USING fts5(body,
//       tokenize = "tavrin dic '/path/to/dic' stopwords '/path/stop.txt' pinyin 1");
//
// The options are those of sqlite/tokenizer_options.h. Documents and queries drop the same stop
// words; pinyin tokens are added to documents only (a query of pinyin is a Latin word that
// matches them). After tavrin_reload(), each instance takes the lists loaded again at its next
// call.
//
// A prefix query (人民*) names the beginning of a word: the Han run just before the star becomes
// one token, as typed (normalised), so 中国人民银* finds 中国人民银行 although the word matcher
// would cut the incomplete word into 中国人民 and 银.
//
// Ownership: FTS5 owns each tokenizer instance (one per table and connection) through
// xCreate/xDelete. Thread safety: an instance may be used by several threads; each call takes the
// instance's segmenter when free and a scratch one otherwise.
#pragma once

#include <sqlite3.h>

namespace tavrin_sqlite {

// The callbacks that FTS5 calls; registered under the name "tavrin".
fts5_tokenizer tavrinTokenizer();

}  // namespace tavrin_sqlite
