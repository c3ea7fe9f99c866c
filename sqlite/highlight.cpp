/*
 * Marks the matched words of an FTS5 row in its text, and cuts snippets around them, by tokenizing
 * the column again and comparing its tokens with the query's own. Both SQL functions read the
 * row's matches as Instances and the text as a Column, then ask queryTokens for the phrases' token
 * texts. That order matters, because a noted query is accepted only if it fits the tokens already
 * read. markedSpans turns the matches into byte ranges and appendMarked writes the text with them;
 * the snippet function first scores windows of positions to choose the range. The query's phrases
 * are stored with FTS5, so later rows of the same MATCH reuse them.
 */
#include "sqlite/highlight.h"

#include <sqlite3ext.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite/query_log.h"

// Declares the API pointer that SQLITE_EXTENSION_INIT1 defines in extension.cpp. The sqlite3_
// calls here go through it, so none may run before the entry point has set it.
SQLITE_EXTENSION_INIT3

namespace tavrin_sqlite {
namespace {

constexpr int kMaxSnippetTokens = 64;  // snippet()'s own limit

// The tokens of one column as the tokenizer gives them again, with FTS5's positions.
struct Column {
  // The text is an offset and a length, not a view, because texts may move in memory as more
  // tokens are appended.
  struct Token {
    std::size_t textStart, textLength;  // in texts
    int start, end;                     // byte offsets in the column
    int position;
  };
  // A view of the buffer that xColumnText returned; texts, by contrast, holds the column's own
  // copy of the token texts.
  std::string_view text;
  std::string texts;
  std::vector<Token> tokens;
  std::vector<std::size_t> firstAt;  // position -> index of its first token

  std::string_view tokenText(const Token& t) const {
    return {texts.data() + t.textStart, t.textLength};
  }
  // The number of positions, which is smaller than the number of tokens where several share a
  // position.
  int size() const { return static_cast<int>(firstAt.size()); }
  // The tokens at `position` (none when out of range).
  std::pair<const Token*, const Token*> at(int position) const {
    if (position < 0 || position >= size()) return {nullptr, nullptr};
    const std::size_t from = firstAt[static_cast<std::size_t>(position)];
    // A position's tokens run up to the first token of the next one, or to the end of tokens for
    // the last. With firstAt {0, 2} and three tokens, position 0 holds tokens 0 and 1, and
    // position 1 holds token 2.
    const std::size_t to =
        position + 1 < size() ? firstAt[static_cast<std::size_t>(position) + 1] : tokens.size();
    return {tokens.data() + from, tokens.data() + to};
  }
  // Tokens at one position can differ in length, so the furthest end counts. An out-of-range
  // position gives 0.
  int endOf(int position) const {
    auto [from, to] = at(position);
    int end = from ? from->end : 0;
    for (const Token* t = from; t != to; ++t) end = std::max(end, t->end);
    return end;
  }
};

int collectToken(void* context, int flags, const char* token, int length, int start, int end) {
  auto* column = static_cast<Column*>(context);
  // A colocated flag on the very first token is ignored, so that firstAt gets its entry for
  // position 0.
  const bool colocated = (flags & FTS5_TOKEN_COLOCATED) != 0 && !column->tokens.empty();
  // An ordinary token adds 1 to the last position and a colocated one adds 0: after a token at
  // position 4 they get 5 and 4.
  const int position = column->tokens.empty() ? 0 : column->tokens.back().position + !colocated;
  if (!colocated) column->firstAt.push_back(column->tokens.size());
  column->tokens.push_back(
      {column->texts.size(), static_cast<std::size_t>(length), start, end, position});
  column->texts.append(token, static_cast<std::size_t>(length));
  return SQLITE_OK;
}

// The column must be empty on entry, since collectToken appends to what is there.
int readColumn(const Fts5ExtensionApi* api, Fts5Context* fts, int index, Column& column) {
  const char* text = nullptr;
  int length = 0;
  int rc = api->xColumnText(fts, index, &text, &length);
  if (rc != SQLITE_OK) return rc;
  // A null text becomes an empty view of "", so data() passed to xTokenize is not null.
  column.text = std::string_view(text ? text : "", text ? static_cast<std::size_t>(length) : 0);
  return api->xTokenize(fts, column.text.data(), static_cast<int>(column.text.size()), &column,
                        collectToken);
}

// The position is that of the phrase's first token; token k of the phrase is looked for at
// position + k.
struct Instance {
  int phrase, column, position;
};

// Stops at the first failing xInst. The entry pushed for that call means nothing, so callers must
// check the code before they use the list.
int readInstances(const Fts5ExtensionApi* api, Fts5Context* fts, std::vector<Instance>& out) {
  int count = 0;
  int rc = api->xInstCount(fts, &count);
  for (int i = 0; rc == SQLITE_OK && i < count; ++i) {
    Instance instance{};
    rc = api->xInst(fts, i, &instance.phrase, &instance.column, &instance.position);
    out.push_back(instance);
  }
  return rc;
}

// The query's tokens, per phrase, once per MATCH expression (FTS5's auxdata).
struct QueryTokens {
  std::vector<QueryPhrase> phrases;  // empty when they could not be known
};

// Whether token k of the phrase only fills a position inside a Han word (sqlite/unit_positions.h).
bool isFiller(const QueryPhrase* phrase, std::size_t k) {
  return phrase != nullptr && k < phrase->fillers.size() && phrase->fillers[k];
}

// Picks the token at a position that the query's token k stands for. It returns null when the
// position is empty or no text matches, and simply the first token there when the phrase is
// unknown.
const Column::Token* matchedToken(const Column& column, int position, const QueryPhrase* phrase,
                                  std::size_t k) {
  auto [from, to] = column.at(position);
  if (from == to) return nullptr;
  if (phrase == nullptr || k >= phrase->tokens.size()) return from;
  if (isFiller(phrase, k)) return from;  // any token holds its position
  const std::string_view wanted = phrase->tokens[k];
  // Only the last token of a prefix phrase is a prefix; those before it must match in full.
  const bool prefix = phrase->prefix && k + 1 == phrase->tokens.size();
  const Column::Token* best = nullptr;
  // For a prefix, the shortest word that begins with it; a single character (every position
  // holds its own) only where no longer token does.
  const auto rank = [&](const Column::Token* t) {
    const std::string_view text = column.tokenText(*t);
    const auto lead = static_cast<unsigned char>(text.empty() ? 0 : text[0]);
    // The first byte of UTF-8 text tells how long its character is, so a token no longer than that
    // is a single character.
    const std::size_t one = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // Pairs compare the flag first, and false sorts before true. For the prefix 系, the tokens 系,
    // 系統 and 系統工程 rank (true, 3), (false, 6) and (false, 12), so 系統 is chosen.
    return std::pair(text.size() <= one, text.size());
  };
  for (const Column::Token* t = from; t != to; ++t) {
    const std::string_view text = column.tokenText(*t);
    if (prefix ? text.starts_with(wanted) : text == wanted) {
      if (!prefix) return t;
      if (!best || rank(t) < rank(best)) best = t;
    }
  }
  return best;
}

bool fits(const std::vector<QueryPhrase>& phrases, const Column& column, int index,
          const std::vector<Instance>& instances) {
  for (const Instance& instance : instances) {
    if (instance.column != index) continue;
    // The index is valid because matchPhrases returns one phrase for each size it was given, and
    // queryTokens gives it one size per phrase of the query.
    const QueryPhrase& phrase = phrases[static_cast<std::size_t>(instance.phrase)];
    for (std::size_t k = 0; k < phrase.tokens.size(); ++k) {
      if (!matchedToken(column, instance.position + static_cast<int>(k), &phrase, k)) return false;
    }
  }
  return true;
}

const QueryTokens* queryTokens(const Fts5ExtensionApi* api, Fts5Context* fts, const Column& column,
                               int index, const std::vector<Instance>& instances) {
  // The 0 tells FTS5 to keep the stored data, so the pointer stays FTS5's to free.
  if (auto* known = static_cast<QueryTokens*>(api->xGetAuxdata(fts, 0))) return known;
  auto* tokens = new (std::nothrow) QueryTokens;
  if (!tokens) return nullptr;
  std::vector<int> sizes;
  for (int i = 0; i < api->xPhraseCount(fts); ++i) sizes.push_back(api->xPhraseSize(fts, i));
  // The latest notes that fit the phrases' sizes and this row's matches; FTS5 read this query
  // just before its first row, so they are nearly always the last notes.
  auto candidates = matchPhrases(queryLog(), lastAuxTokenizer(), sizes, 16);
  for (auto& candidate : candidates) {
    // If no candidate fits, the empty phrases are stored all the same: later rows then mark pieces
    // without searching the log again.
    if (fits(candidate, column, index, instances)) {
      tokens->phrases = std::move(candidate);
      break;
    }
  }
  if (api->xSetAuxdata(fts, tokens, [](void* p) { delete static_cast<QueryTokens*>(p); }) !=
      SQLITE_OK) {
    return nullptr;  // xSetAuxdata freed it
  }
  return tokens;
}

struct Span {
  int start, end;
};

// The byte spans to mark in column `index`, sorted, overlapping ones joined.
std::vector<Span> markedSpans(const Column& column, int index,
                              const std::vector<Instance>& instances, const Fts5ExtensionApi* api,
                              Fts5Context* fts, const QueryTokens* query) {
  std::vector<Span> spans;
  for (const Instance& instance : instances) {
    if (instance.column != index) continue;
    // A phrase of size 0 is still looked up at one position.
    const int size = std::max(1, api->xPhraseSize(fts, instance.phrase));
    const QueryPhrase* phrase = query && !query->phrases.empty()
                                    ? &query->phrases[static_cast<std::size_t>(instance.phrase)]
                                    : nullptr;
    const Column::Token* first = nullptr;
    const Column::Token* last = nullptr;
    for (int k = 0; k < size; ++k) {
      if (isFiller(phrase, static_cast<std::size_t>(k))) continue;  // inside the word before it
      const int position = instance.position + k;
      const Column::Token* t = matchedToken(column, position, phrase, static_cast<std::size_t>(k));
      if (!t) t = column.at(position).first;  // the piece, as highlight() marks it
      if (!t) continue;
      if (!first) first = t;
      last = t;
    }
    // The first token can reach further than the last: with a first token at bytes 0 to 9 and a
    // last one at 3 to 6, the span must end at 9.
    if (first) spans.push_back({first->start, std::max(first->end, last->end)});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.start < b.start || (a.start == b.start && a.end > b.end);
  });
  std::vector<Span> joined;
  for (const Span& s : spans) {
    // Spans that only touch stay apart: 0 to 6 and 6 to 9 give two marks, while 0 to 6 and 3 to 9
    // become 0 to 9.
    if (!joined.empty() && s.start < joined.back().end) {
      joined.back().end = std::max(joined.back().end, s.end);
    } else {
      joined.push_back(s);
    }
  }
  return joined;
}

// Appends column text [from, to) with the spans marked (clipped to the range).
void appendMarked(std::string& out, std::string_view text, int from, int to,
                  const std::vector<Span>& spans, std::string_view open, std::string_view close) {
  // The first byte not yet written; all text before it is already in out.
  int at = from;
  for (const Span& s : spans) {
    const int start = std::max(s.start, from);
    const int end = std::min(s.end, to);
    // A span outside the range turns empty or negative when clipped. For the range 6 to 12, a span
    // 0 to 3 becomes 6 to 3 and is skipped, while 3 to 9 becomes 6 to 9.
    if (start >= end || start < at) continue;
    out.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(start - at)));
    out.append(open);
    out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    out.append(close);
    at = end;
  }
  if (at < to)
    out.append(text.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(to - at)));
}

std::string_view argText(sqlite3_value* value) {
  // The text must be fetched before its byte count, because fetching it may convert the value. SQL
  // NULL gives an empty view.
  const unsigned char* text = sqlite3_value_text(value);
  return text ? std::string_view(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_value_bytes(value)))
              : std::string_view();
}

void resultError(sqlite3_context* context, int rc) {
  if (rc == SQLITE_NOMEM) {
    sqlite3_result_error_nomem(context);
  } else {
    sqlite3_result_error_code(context, rc);
  }
}

void highlightFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context,
                       int argCount, sqlite3_value** args) {
  // FTS5 does not count the table argument, so four arguments in SQL arrive here as three.
  if (argCount != 3) {
    sqlite3_result_error(context,
                         "wrong number of arguments to function tavrin_highlight(): it takes the "
                         "table, the column number, the text before a match and the text after",
                         -1);
    return;
  }
  try {
    const int index = sqlite3_value_int(args[0]);
    Column column;
    std::vector<Instance> instances;
    int rc = readColumn(api, fts, index, column);
    if (rc == SQLITE_OK) rc = readInstances(api, fts, instances);
    if (rc != SQLITE_OK) return resultError(context, rc);
    const QueryTokens* query = queryTokens(api, fts, column, index, instances);
    std::string out;
    appendMarked(out, column.text, 0, static_cast<int>(column.text.size()),
                 markedSpans(column, index, instances, api, fts, query), argText(args[1]),
                 argText(args[2]));
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because out is destroyed on
    // return.
    sqlite3_result_text(context, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

// Gets only the gap between two tokens, so a full stop inside a token does not end a sentence.
bool endsSentence(std::string_view between) {
  for (std::string_view mark : {"。", "！", "？", "；", ".", "!", "?", ";", "\n"}) {
    if (between.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

struct Window {
  int column = 0, start = 0;
  // Lower than any score windowScore can give, so the first window scored replaces it.
  long score = -1;
};

// The score of positions [start, start + size) of column `index`: 1000 for each phrase that
// matches inside, 1 for each repeat. `last` gets one past the last position matched.
long windowScore(const Fts5ExtensionApi* api, Fts5Context* fts,
                 const std::vector<Instance>& instances, int index, int start, int size,
                 int* last) {
  std::vector<bool> seen(static_cast<std::size_t>(api->xPhraseCount(fts)), false);
  long score = 0;
  for (const Instance& instance : instances) {
    // Only a match's first position is tested, so a phrase that begins inside the window counts
    // even if its end lies beyond.
    if (instance.column != index || instance.position < start ||
        instance.position >= start + size) {
      continue;
    }
    const auto phrase = static_cast<std::size_t>(instance.phrase);
    // A window with matches of phrases A, B and A scores 1000 + 1000 + 1 = 2001.
    score += seen[phrase] ? 1 : 1000;
    seen[phrase] = true;
    if (last) *last = std::max(*last, instance.position + api->xPhraseSize(fts, instance.phrase));
  }
  return score;
}

void snippetFunction(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context,
                     int argCount, sqlite3_value** args) {
  if (argCount != 5) {
    sqlite3_result_error(context,
                         "wrong number of arguments to function tavrin_snippet(): it takes the "
                         "table, the column number (-1 for any), the text before a match, the text "
                         "after, the ellipsis and the most tokens to show (1 to 64)",
                         -1);
    return;
  }
  try {
    const int wantedColumn = sqlite3_value_int(args[0]);
    const int size = std::clamp(sqlite3_value_int(args[4]), 1, kMaxSnippetTokens);
    std::vector<Instance> instances;
    int rc = readInstances(api, fts, instances);
    if (rc != SQLITE_OK) return resultError(context, rc);

    Window best;
    best.column = std::max(wantedColumn, 0);
    const int columns = api->xColumnCount(fts);
    std::vector<Column> read(static_cast<std::size_t>(columns));
    std::vector<bool> done(static_cast<std::size_t>(columns), false);
    for (int c = wantedColumn >= 0 ? wantedColumn : 0;
         c < (wantedColumn >= 0 ? wantedColumn + 1 : columns); ++c) {
      // Columns without a match are passed over, which saves tokenizing them.
      if (std::none_of(instances.begin(), instances.end(),
                       [c](const Instance& i) { return i.column == c; })) {
        continue;
      }
      Column& column = read[static_cast<std::size_t>(c)];
      if ((rc = readColumn(api, fts, c, column)) != SQLITE_OK) return resultError(context, rc);
      // Remembered so that the chosen column is not read twice, which would append its tokens a
      // second time.
      done[static_cast<std::size_t>(c)] = true;
      // Sentence starts: position 0, and each position after a sentence's end mark.
      std::vector<int> sentences{0};
      for (int p = 1; p < column.size(); ++p) {
        const int from = column.endOf(p - 1);
        const int to = column.at(p).first->start;
        // Tokens may overlap, which leaves no gap; the test keeps a negative length out of substr.
        if (to > from && endsSentence(column.text.substr(static_cast<std::size_t>(from),
                                                         static_cast<std::size_t>(to - from)))) {
          sentences.push_back(p);
        }
      }
      for (const Instance& instance : instances) {
        if (instance.column != c) continue;
        // The window around the match, its matches centred.
        int last = instance.position + 1;
        long score = windowScore(api, fts, instances, c, instance.position, size, &last);
        // Half of the spare positions go before the match. With size 10 and a lone one-token match
        // at 20, last is 21 and start is 20 - 9 / 2 = 16.
        int start = instance.position - (size - (last - instance.position)) / 2;
        // Keeps the window full near the column's end: with size 10 and 12 positions, a start of 5
        // becomes 2. A column shorter than the window starts at 0.
        start = std::max(0, std::min(start, column.size() - size));
        if (score > best.score) best = {c, start, score};
        // The window from the start of the match's sentence, when the match fits in it.
        auto sentence = std::upper_bound(sentences.begin(), sentences.end(), instance.position);
        // The entry before the first sentence start past the match: with starts {0, 8, 15} and a
        // match at 10, this is 8. The list begins with 0, so there is always one.
        const int from = *(sentence - 1);
        if (instance.position + api->xPhraseSize(fts, instance.phrase) <= from + size) {
          // The bonus is smaller than the 1000 a different phrase brings: one phrase at a later
          // sentence's start scores 1100 and loses to a centred window with two, at 2000.
          score =
              windowScore(api, fts, instances, c, from, size, nullptr) + (from == 0 ? 120 : 100);
          if (score > best.score) best = {c, from, score};
        }
      }
    }
    Column& column = read[static_cast<std::size_t>(best.column)];
    // The column is still unread when no match was found in the columns searched; the snippet then
    // comes from its start.
    if (!done[static_cast<std::size_t>(best.column)] &&
        (rc = readColumn(api, fts, best.column, column)) != SQLITE_OK) {
      return resultError(context, rc);
    }
    const QueryTokens* query = queryTokens(api, fts, column, best.column, instances);
    std::string out;
    if (column.size() > 0) {
      const int lastPosition = std::min(best.start + size, column.size()) - 1;
      // A window at position 0 starts at byte 0, so that text before the first token is shown too;
      // likewise a window that reaches the last position runs to the end of the text.
      const int from = best.start == 0 ? 0 : column.at(best.start).first->start;
      const bool whole = lastPosition == column.size() - 1;
      const int to = whole ? static_cast<int>(column.text.size()) : column.endOf(lastPosition);
      if (best.start > 0) out.append(argText(args[3]));
      appendMarked(out, column.text, from, to,
                   markedSpans(column, best.column, instances, api, fts, query), argText(args[1]),
                   argText(args[2]));
      if (!whole) out.append(argText(args[3]));
    }
    sqlite3_result_text(context, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  }
}

}  // namespace

// Stops at the first failure and returns its code, which makes the extension's entry point fail.
int registerHighlightFunctions(fts5_api* api) {
  int rc = api->xCreateFunction(api, "tavrin_highlight", nullptr, highlightFunction, nullptr);
  if (rc == SQLITE_OK) {
    rc = api->xCreateFunction(api, "tavrin_snippet", nullptr, snippetFunction, nullptr);
  }
  return rc;
}

}  // namespace tavrin_sqlite
