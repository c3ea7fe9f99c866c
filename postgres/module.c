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

char* tavrin_pg_dic_setting = NULL;

/* The backend's segmenter and the value of tavrin.dic it was loaded for (in TopMemoryContext). */
static tavrin_segmenter* segmenter = NULL;
static char* segmenter_folder = NULL;

void _PG_init(void);

void _PG_init(void) {
  DefineCustomStringVariable(
      "tavrin.dic", "Dictionary folder of the tavrin text search parser.",
      "A folder holding m.dat, key.dat and dic.txt; empty means the "
      "dictionary installed with tavrin. Change it only with a reindex: "
      "indexed documents keep the words of the dictionary they were read with.",
      &tavrin_pg_dic_setting, "", PGC_SUSET, 0, NULL, NULL, NULL);
  MarkGUCPrefixReserved("tavrin");
}

/*
 * The library's message in PostgreSQL's memory, its own copy freed: ereport() does not return, so
 * nothing may stay to be freed after it. `fallback` stands in when the library had no memory for a
 * message (or none could be copied).
 */
static const char* library_message(char* message, const char* fallback) {
  char* copy = NULL;

  if (message != NULL) {
    size_t length = strlen(message);

    copy = palloc_extended(length + 1, MCXT_ALLOC_NO_OOM);
    if (copy != NULL) memcpy(copy, message, length + 1);
    tavrin_message_free(message);
  }
  return copy != NULL ? copy : fallback;
}

void tavrin_pg_require_dictionary(void) {
  const char* wanted = tavrin_pg_dic_setting ? tavrin_pg_dic_setting : "";
  tavrin_dictionary* dictionary = NULL;
  tavrin_segmenter* made = NULL;
  char* message = NULL;
  char* folder;
  tavrin_status status;

  if (GetDatabaseEncoding() != PG_UTF8)
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("tavrin text search needs a UTF8 database, this one is %s",
                           GetDatabaseEncodingName())));
  /* Called for every piece: the common case compares without allocating. */
  if (segmenter != NULL && strcmp(segmenter_folder, wanted) == 0) return;

  folder = MemoryContextStrdup(TopMemoryContext, wanted);
  status = tavrin_dictionary_load(wanted, &dictionary, &message);
  if (status == TAVRIN_OK) status = tavrin_segmenter_new(dictionary, &made, &message);
  /* The segmenter keeps its own share of the dictionary. */
  tavrin_dictionary_free(dictionary);
  if (status != TAVRIN_OK) {
    pfree(folder);
    ereport(
        ERROR,
        (errcode(ERRCODE_CONFIG_FILE_ERROR),
         errmsg("%s", library_message(message, "tavrin: out of memory")),
         errhint("Set tavrin.dic to a tavrin dictionary folder, or empty for the installed one.")));
  }
  tavrin_segmenter_free(segmenter);
  if (segmenter_folder != NULL) pfree(segmenter_folder);
  segmenter = made;
  segmenter_folder = folder;
}

/* Passes tokens on to the caller's sink, stopping at a pending interrupt. */
typedef struct InterruptibleWalk {
  tavrin_token_callback sink;
  void* context;
  size_t seen;   /* tokens met in this walk */
  size_t resume; /* tokens the caller's sink had before this walk */
  bool check;    /* whether to stop at a pending interrupt */
  bool interrupted;
} InterruptibleWalk;

static int interruptible_token(void* context, const tavrin_token* token) {
  InterruptibleWalk* walk = (InterruptibleWalk*)context;

  /* Only looked at here: ProcessInterrupts() may raise an ERROR, so it runs in the caller. */
  if (walk->check && InterruptPending && INTERRUPTS_CAN_BE_PROCESSED()) {
    walk->interrupted = true;
    return 1;
  }
  if (walk->seen++ < walk->resume) return 0;
  return walk->sink(walk->context, token);
}

bool tavrin_pg_tokenize_each(const char* text, size_t length, int index_mode,
                             tavrin_token_callback sink, void* context) {
  tavrin_options options = {TAVRIN_MODE_INDEX, 0, TAVRIN_ENCODING_UTF8, NULL, 0};
  size_t given = 0;
  bool check = true;

  options.mode = index_mode ? TAVRIN_MODE_INDEX : TAVRIN_MODE_QUERY;
  tavrin_pg_require_dictionary();
  for (;;) {
    InterruptibleWalk walk = {sink, context, 0, given, check, false};
    char* message = NULL;
    /* Streamed, in the library's slices: the walk can stop at a cancel between tokens. */
    tavrin_status status = tavrin_tokenize_each(segmenter, text, length, &options,
                                                interruptible_token, &walk, &message);

    if (status != TAVRIN_OK && status != TAVRIN_ERROR_STOPPED)
      ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                      errmsg("tavrin: %s", library_message(message, tavrin_status_text(status)))));
    if (!walk.interrupted) return status == TAVRIN_OK;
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

void* tavrin_pg_grow(void* old, size_t used, size_t count, size_t size) {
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
