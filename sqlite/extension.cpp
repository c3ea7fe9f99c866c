// The entry point of the loadable extension libtavrin_sqlite.so: `.load libtavrin_sqlite` in the
// sqlite3 shell, or load_extension() from any binding. It registers, on the connection that loads
// it, the FTS5 tokenizer `tavrin`; the SQL function tavrin_dictionary([folder]) or
// tavrin_dictionary('key', 'value', ...), which loads what the tokenizer with the same arguments
// loads and answers with the dictionary folder's path, or fails with the loader's own message
// naming the option or file (FTS5 reports a tokenizer that cannot start only as "error in
// tokenizer constructor"); the SQL function tavrin_reload(), which reads every loaded dictionary
// folder, user word list and stop-word list again for later statements and answers how many
// sets it reloaded (or fails, changing nothing, naming the file); the SQL function
// tavrin_query(text [, folder]) (sqlite/typed_query.h); and the FTS5 auxiliary functions
// tavrin_highlight() and tavrin_snippet() (sqlite/highlight.h).
#include <sqlite3ext.h>
#include <tavrin/tavrin.h>

#include <exception>
#include <string>
#include <vector>

#include "sqlite/highlight.h"
#include "sqlite/tokenizer.h"
#include "sqlite/tokenizer_options.h"
#include "sqlite/typed_query.h"
#include "sqlite/word_lists.h"

SQLITE_EXTENSION_INIT1

namespace {

void tavrinDictionaryFunction(sqlite3_context* context, int argCount, sqlite3_value** args) {
  try {
    // The tokenizer's arguments as text; a lone NULL is the default folder, as no argument is.
    std::vector<const char*> texts;
    for (int i = 0; i < argCount; ++i) {
      const unsigned char* text = sqlite3_value_text(args[i]);
      texts.push_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    const bool none = argCount == 1 && sqlite3_value_type(args[0]) == SQLITE_NULL;
    const tavrin_sqlite::TokenizerOptions options =
        tavrin_sqlite::parseTokenizerOptions(texts.data(), none ? 0 : argCount);
    std::string path = tavrin_sqlite::sharedLists(options)->dictionary.folder().string();
    sqlite3_result_text(context, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

void tavrinReloadFunction(sqlite3_context* context, int, sqlite3_value**) {
  try {
    sqlite3_result_int64(context, static_cast<sqlite3_int64>(tavrin_sqlite::reloadLists()));
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

fts5_api* findFts5(sqlite3* db) {
  fts5_api* api = nullptr;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) {
    return nullptr;
  }
  sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
  sqlite3_step(statement);
  sqlite3_finalize(statement);
  return api;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_tavrinsqlite_init(
    sqlite3* db, char** errorMessage, const sqlite3_api_routines* routines) {
  SQLITE_EXTENSION_INIT2(routines);
  fts5_api* api = findFts5(db);
  if (api == nullptr || api->iVersion < 2) {
    *errorMessage = sqlite3_mprintf("tavrin: this SQLite was built without FTS5");
    return SQLITE_ERROR;
  }
  static fts5_tokenizer tokenizer = tavrin_sqlite::tavrinTokenizer();
  int rc = api->xCreateTokenizer(api, "tavrin", nullptr, &tokenizer, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function(db, "tavrin_dictionary", -1, SQLITE_UTF8, nullptr,
                                 tavrinDictionaryFunction, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    // Not deterministic: it reads files, and each call may find them changed.
    rc = sqlite3_create_function(db, "tavrin_reload", 0, SQLITE_UTF8, nullptr, tavrinReloadFunction,
                                 nullptr, nullptr);
  }
  if (rc == SQLITE_OK) rc = tavrin_sqlite::registerTypedQuery(db);
  if (rc == SQLITE_OK) rc = tavrin_sqlite::registerHighlightFunctions(api);
  if (rc != SQLITE_OK) {
    *errorMessage = sqlite3_mprintf("tavrin: cannot register the tokenizer and its functions: %s",
                                    sqlite3_errstr(rc));
  }
  return rc;
}

// The name SQLite looks for when the file is renamed.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(
    sqlite3* db, char** errorMessage, const sqlite3_api_routines* routines) {
  return sqlite3_tavrinsqlite_init(db, errorMessage, routines);
}
