/*
 * Rewrites typed text as a list of quoted FTS5 strings. The SQL callback checks its arguments and
 * calls typedQuery(), which streams the text through this thread's segmenter, merges touching Han
 * tokens into one byte range, and quotes slices of the typed text. Exceptions from loading or
 * cutting become SQL errors in the callback.
 */
#include "sqlite/typed_query.h"

#include <sqlite3ext.h>
#include <tavrin/tavrin.h>

#include <exception>
#include <memory>
#include <new>

#include "sqlite/dictionary_cache.h"

SQLITE_EXTENSION_INIT3

namespace tavrin_sqlite {
namespace {

bool isHan(tavrin::TokenKind kind) {
  return kind == tavrin::TokenKind::Word || kind == tavrin::TokenKind::Stretch ||
         kind == tavrin::TokenKind::Character || kind == tavrin::TokenKind::Run;
}

// The reference holds until this thread asks for another folder, which replaces the segmenter. The
// null check is needed because loadedFolder starts empty, which is also the name of the default
// folder. The name is stored last, so a load that throws leaves the earlier pair matching.
tavrin::Segmenter& threadSegmenter(std::string_view folder) {
  thread_local std::string loadedFolder;
  thread_local std::unique_ptr<tavrin::Segmenter> segmenter;
  if (!segmenter || loadedFolder != folder) {
    segmenter = std::make_unique<tavrin::Segmenter>(sharedDictionary(folder));
    loadedFolder = folder;
  }
  return *segmenter;
}

// A quote inside the text is doubled, as FTS5 strings require: a"b becomes "a""b".
void appendQuoted(std::string& out, std::string_view text) {
  if (!out.empty()) out += ' ';
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void tavrinQueryFunction(sqlite3_context* context, int argCount, sqlite3_value** args) {
  // The function is registered for any number of arguments (-1), so the count is checked here.
  if (argCount < 1 || argCount > 2) {
    sqlite3_result_error(
        context, "tavrin_query() takes the typed text and, optionally, a dictionary folder", -1);
    return;
  }
  if (sqlite3_value_type(args[0]) == SQLITE_NULL) return;  // NULL in, NULL out
  auto text = [](sqlite3_value* value) {
    // The text is fetched before its size: this call may convert the value to UTF-8, and
    // sqlite3_value_bytes() then counts the converted bytes.
    const unsigned char* t = sqlite3_value_text(value);
    return t ? std::string_view(reinterpret_cast<const char*>(t),
                                static_cast<std::size_t>(sqlite3_value_bytes(value)))
             : std::string_view();
  };
  try {
    const std::string_view folder =
        argCount == 2 && sqlite3_value_type(args[1]) != SQLITE_NULL ? text(args[1]) : "";
    const std::string query = typedQuery(text(args[0]), folder);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, since query is destroyed on return.
    sqlite3_result_text(context, query.data(), static_cast<int>(query.size()), SQLITE_TRANSIENT);
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

}  // namespace

std::string typedQuery(std::string_view typed, std::string_view folder) {
  tavrin::TokenOptions options;
  options.mode = tavrin::TokenMode::Query;
  std::string out;
  // The Han run being gathered: source bytes [runStart, runEnd).
  std::size_t runStart = 0, runEnd = 0;
  bool inRun = false;
  threadSegmenter(folder).forEachToken(typed, options, [&](const tavrin::Token& t) {
    // A run is closed before the token that ends it is handled, which keeps the typed order. In
    // 人民银行,发布 with an ASCII comma the first run covers bytes 0 to 12 and 发布 starts at 13, so they
    // become two strings.
    if (inRun && (!isHan(t.kind) || t.start != runEnd)) {
      appendQuoted(out, typed.substr(runStart, runEnd - runStart));
      inRun = false;
    }
    if (isHan(t.kind)) {
      if (!inRun) runStart = t.start;
      runEnd = t.end;
      inRun = true;
    } else {
      appendQuoted(out, typed.substr(t.start, t.end - t.start));
    }
    return true;
  });
  // A run that reaches the end of the text has no later token to close it.
  if (inRun) appendQuoted(out, typed.substr(runStart, runEnd - runStart));
  return out.empty() ? "\"\"" : out;
}

int registerTypedQuery(sqlite3* db) {
  return sqlite3_create_function(db, "tavrin_query", -1, SQLITE_UTF8, nullptr, tavrinQueryFunction,
                                 nullptr, nullptr);
}

}  // namespace tavrin_sqlite
