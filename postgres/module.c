/*
 * The extension's entry point: the setting tavrin.dic, and loading its dictionary on first use.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "tavrin_pg.h"
#include "utils/guc.h"

PG_MODULE_MAGIC;

char* tavrin_dic_setting = NULL;

void _PG_init(void);

void _PG_init(void) {
  DefineCustomStringVariable(
      "tavrin.dic", "Dictionary folder of the tavrin text search parser.",
      "A folder holding m.dat, key.dat and dic.txt; empty means the "
      "dictionary installed with tavrin. Change it only with a reindex: "
      "indexed documents keep the words of the dictionary they were read with.",
      &tavrin_dic_setting, "", PGC_SUSET, 0, NULL, NULL, NULL);
  MarkGUCPrefixReserved("tavrin");
}

void tavrin_require_dictionary(void) {
  const char* error = NULL;

  if (GetDatabaseEncoding() != PG_UTF8)
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("tavrin text search needs a UTF8 database, this one is %s",
                           GetDatabaseEncodingName())));
  if (tavrin_bridge_load(tavrin_dic_setting ? tavrin_dic_setting : "", &error) != 0)
    ereport(
        ERROR,
        (errcode(ERRCODE_CONFIG_FILE_ERROR), errmsg("%s", error),
         errhint("Set tavrin.dic to a tavrin dictionary folder, or empty for the installed one.")));
}

long tavrin_tokenize_or_error(const char* text, size_t length, int index_mode) {
  const char* error = NULL;
  long count;

  tavrin_require_dictionary();
  count = tavrin_bridge_tokenize(text, length, index_mode, &error);
  if (count < 0) ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("%s", error)));
  return count;
}
