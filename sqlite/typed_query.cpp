/*
 * Turns typed text into an FTS5 query string and exposes that as an SQL function. The SQL entry
 * point checks and unpacks its arguments, then calls typedQuery(), which gets the terms from this
 * thread's segmenter and writes them out as quoted strings joined by OR, or by AND with
 * alternatives in parentheses. Exceptions travel up to the entry point, which turns them into SQL
 * errors.
 */
#include "sqlite/typed_query.h"

#include <sqlite3ext.h>
#include <tavrin/errors.h>
#include <tavrin/query.h>
#include <tavrin/tavrin.h>

#include <exception>
#include <memory>
#include <new>

#include "sqlite/dictionary_cache.h"

// Declares the API pointer that the sqlite3_ calls here go through; the extension's entry point
// must have set it before any of them runs.
SQLITE_EXTENSION_INIT3

namespace tavrin_sqlite {
namespace {

// The reference holds until the same thread asks for another folder, which replaces the segmenter.
tavrin::Segmenter& threadSegmenter(std::string_view folder) {
  thread_local std::string loadedFolder;
  thread_local std::unique_ptr<tavrin::Segmenter> segmenter;
  if (!segmenter || loadedFolder != folder) {
    segmenter = std::make_unique<tavrin::Segmenter>(sharedDictionary(folder));
    // Set only after the load succeeded, so a throw leaves the old folder name paired with its old
    // segmenter.
    loadedFolder = folder;
  }
  return *segmenter;
}

void appendQuoted(std::string& out, const tavrin::QueryTerm& term) {
  out += '"';
  for (char c : term.text) {
    // A quote inside an FTS5 string is written twice: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  // The star must stand outside the quotes; inside, it would be part of the text.
  if (term.kind == tavrin::QueryTermKind::Prefix) out += '*';
}

void appendAny(std::string& out, const std::vector<tavrin::QueryTerm>& terms) {
  for (const tavrin::QueryTerm& t : terms) {
    if (!out.empty()) out += " OR ";
    appendQuoted(out, t);
  }
}

void tavrinQueryFunction(sqlite3_context* context, int argCount, sqlite3_value** args) {
  if (argCount < 1 || argCount > 3) {
    sqlite3_result_error(context,
                         "tavrin_query() takes the typed text and, optionally, a dictionary folder "
                         "(NULL for the default) and a rule ('any' or 'all')",
                         -1);
    return;
  }
  // Returning with no result set yields SQL NULL.
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return;  // NULL in, NULL out
  auto text = [](sqlite3_value* value) {
    // Text before bytes: the call may convert the value to UTF-8, and the size must be that of the
    // converted text.
    const unsigned char* t = sqlite3_value_text(value);
    return t ? std::string_view(reinterpret_cast<const char*>(t),
                                static_cast<std::size_t>(sqlite3_value_bytes(value)))
             : std::string_view();
  };
  try {
    const std::string_view folder =
        argCount >= 2 && sqlite3_value_type(args[1]) != SQLITE_NULL ? text(args[1]) : "";
    const tavrin::QueryRule rule = argCount == 3 && sqlite3_value_type(args[2]) != SQLITE_NULL
                                       ? tavrin::parseQueryRule(text(args[2]))
                                       : tavrin::QueryRule::Any;
    const std::string query = typedQuery(text(args[0]), folder, rule);
    sqlite3_result_text(context, query.data(), static_cast<int>(query.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, so that SQLite sees an out-of-memory error.
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

}  // namespace

std::string typedQuery(std::string_view typed, std::string_view folder, tavrin::QueryRule rule) {
  const std::vector<tavrin::QueryTerm> terms =
      tavrin::queryTerms(threadSegmenter(folder), typed, rule);
  if (terms.empty()) return "\"\"";
  std::string out;
  if (rule == tavrin::QueryRule::Any) {
    appendAny(out, terms);
    return out;
  }
  // Every required term (a piece of several words: itself, or all the words of its cover), then
  // the joined terms ORed beside the first, so that they add to the rank of the rows that hold them
  // without changing which rows match.
  std::string first;
  for (const tavrin::QueryTerm& t : terms) {
    if (!t.required) continue;
    std::string unit;
    appendQuoted(unit, t);
    std::string cover;
    for (const tavrin::QueryTerm& c : terms) {
      // A cover word counts for the piece whose byte range encloses it: 图书 [0,6] and 书馆 [3,9] lie
      // in 图书馆 [0,9], giving ("图书馆" OR ("图书" AND "书馆")).
      if (c.covers && c.start >= t.start && c.end <= t.end &&
          t.kind == tavrin::QueryTermKind::Piece) {
        if (!cover.empty()) cover += " AND ";
        appendQuoted(cover, c);
      }
    }
    if (first.empty()) first = unit;
    if (!out.empty()) out += " AND ";
    out += cover.empty() ? unit : "(" + unit + " OR (" + cover + "))";
  }
  std::string joined;
  for (const tavrin::QueryTerm& t : terms) {
    if (t.kind != tavrin::QueryTermKind::Joined) continue;
    // Each term brings its own leading OR because the first unit is put before the list.
    joined += " OR ";
    appendQuoted(joined, t);
  }
  if (!joined.empty()) out += " AND (" + first + joined + ")";
  return out;
}

int registerTypedQuery(sqlite3* db) {
  return sqlite3_create_function(db, "tavrin_query", -1, SQLITE_UTF8, nullptr, tavrinQueryFunction,
                                 nullptr, nullptr);
}

}  // namespace tavrin_sqlite
