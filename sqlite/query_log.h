// The query tokens the `tavrin` tokenizer last gave FTS5 on this thread, for the auxiliary
// functions tavrin_highlight() and tavrin_snippet().
//
// FTS5 tells an auxiliary function where each phrase of the query matched (a position), but
// before SQLite 3.45 not which token: at a position the index holds a piece and the words inside
// it (colocated), and only the query's token says which of them matched. So the tokenizer notes
// each query string it reads (one note per string: its tokens, the last a prefix or not), and the
// function takes the latest notes that fit the query's phrases (see matchPhrases).
//
// Ownership: each thread's log is its own (thread_local) and holds its last kMaxEntries strings.
// Thread safety: a thread sees only its own log; nothing is shared.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin_sqlite {

struct QueryString {
  const void* tokenizer = nullptr;  // the tokenizer instance (one per table and connection)
  std::vector<std::string> tokens;  // as given to FTS5 (normalised)
  std::vector<bool> fillers;        // per token: a character that only fills a position
  bool prefix = false;              // the last token is a prefix (the string ended in *)
};

// One phrase of the query as FTS5 numbers them: the strings joined by + are one phrase.
struct QueryPhrase {
  std::vector<std::string> tokens;
  std::vector<bool> fillers;  // per token, as in QueryString
  bool prefix = false;
};

constexpr std::size_t kMaxEntries = 256;

// Starts the note of one query string that `tokenizer` reads; addToken() adds its tokens.
void beginQueryString(const void* tokenizer, bool prefix);
void addQueryToken(std::string_view text, bool filler);

// The tokenizer that last tokenised a column for an auxiliary function on this thread.
void noteAuxTokenizer(const void* tokenizer);
const void* lastAuxTokenizer();

// This thread's notes, oldest first.
std::span<const QueryString> queryLog();

// Every way, latest first, in which consecutive notes of `tokenizer` make phrases of exactly the
// sizes `sizes` (a phrase may be several notes joined, as FTS5 joins `a + b`): each candidate is
// the phrases, in FTS5's order. At most `limit` candidates.
std::vector<std::vector<QueryPhrase>> matchPhrases(std::span<const QueryString> log,
                                                   const void* tokenizer,
                                                   std::span<const int> sizes, std::size_t limit);

}  // namespace tavrin_sqlite
