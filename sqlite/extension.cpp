// The entry point of the loadable extension libtavrin_sqlite.so: `.load libtavrin_sqlite` in the
// sqlite3 shell, or load_extension() from any binding. It registers, on the connection that loads
// it, the FTS5 tokenizer `tavrin`; the SQL function tavrin_dictionary([folder]), which loads a
// dictionary folder and answers with its path, or fails with the dictionary's own message (FTS5
// reports a tokenizer that cannot start only as "error in tokenizer constructor"); the SQL function
// tavrin_query(text [, folder]) (sqlite/typed_query.h); and the FTS5 auxiliary functions
// tavrin_highlight() and tavrin_snippet() (sqlite/highlight.h).
#include <sqlite3ext.h>
#include <tavrin/tavrin.h>

#include <exception>
#include <string>

#include "sqlite/dictionary_cache.h"
#include "sqlite/highlight.h"
#include "sqlite/tokenizer.h"
#include "sqlite/typed_query.h"

SQLITE_EXTENSION_INIT1

namespace {

void tavrinDictionaryFunction(sqlite3_context* context, int argCount, sqlite3_value** args) {
  const char* folder = "";
  if (argCount == 1 && sqlite3_value_type(args[0]) != SQLITE_NULL) {
    folder = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
  }
  try {
    std::string path = tavrin_sqlite::sharedDictionary(folder ? folder : "").folder().string();
    sqlite3_result_text(context, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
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
