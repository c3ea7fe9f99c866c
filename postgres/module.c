/*
 * The extension's entry point: the setting tavrin.dic, loading its dictionary on first use, and
 * tokenising that honours PostgreSQL's interrupts.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "tavrin_pg.h"
#include "utils/guc.h"
#include "utils/memutils.h"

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

/* Passes tokens on to the caller's sink, stopping at a pending interrupt. */
typedef struct InterruptibleWalk {
  TavrinTokenSink sink;
  void* context;
  size_t seen;   /* tokens met in this walk */
  size_t resume; /* tokens the caller's sink had before this walk */
  bool check;    /* whether to stop at a pending interrupt */
  bool interrupted;
} InterruptibleWalk;

static bool interruptible_token(void* context, const TavrinToken* token) {
  InterruptibleWalk* walk = (InterruptibleWalk*)context;

  /* Only looked at here: ProcessInterrupts() may raise an ERROR, so it runs in the caller. */
  if (walk->check && InterruptPending && INTERRUPTS_CAN_BE_PROCESSED()) {
    walk->interrupted = true;
    return false;
  }
  if (walk->seen++ < walk->resume) return true;
  return walk->sink(walk->context, token);
}

bool tavrin_tokenize_each(const char* text, size_t length, int index_mode, TavrinTokenSink sink,
                          void* context) {
  size_t given = 0;
  bool check = true;

  tavrin_require_dictionary();
  for (;;) {
    InterruptibleWalk walk = {sink, context, 0, given, check, false};
    const char* error = NULL;
    int done = tavrin_bridge_tokenize(text, length, index_mode, interruptible_token, &walk, &error);

    if (done < 0) ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR), errmsg("%s", error)));
    if (!walk.interrupted) return done == 1;
    CHECK_FOR_INTERRUPTS();
    /*
     * An interrupt that raised no ERROR (a barrier, a request to log memory): tokenise again and
     * go on after the tokens already given. The library's tokens are the same every time.
     */
    given = walk.seen > given ? walk.seen : given;
    /* One that stays pending would stop every walk: finish without looking again. */
    check = !InterruptPending;
  }
}

void* tavrin_grow(void* old, size_t used, size_t count, size_t size) {
  void* room;

  if (size == 0 || count > MaxAllocSize / size) return NULL;
  room = palloc_extended(count * size, MCXT_ALLOC_NO_OOM);
  if (room == NULL) return NULL;
  if (old != NULL) {
    memcpy(room, old, used * size);
    pfree(old);
  }
  return room;
}
