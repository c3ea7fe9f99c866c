/*
 * The extension's entry point: the settings tavrin.dic, tavrin.user_dicts and tavrin.stop_words,
 * loading what they name on first use and again when a setting or a list file changes (or on
 * tavrin_reload()), and tokenising that honours PostgreSQL's interrupts.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include <ctype.h>
#include <sys/stat.h>

#include "access/xact.h"
#include "fmgr.h"
#include "mb/pg_wchar.h"
#include "miscadmin.h"
#include "nodes/pg_list.h"
#include "storage/fd.h"
#include "tavrin_pg.h"
#include "utils/guc.h"
#include "utils/memutils.h"
#include "utils/timestamp.h"

PG_MODULE_MAGIC;

char* tavrin_pg_dic_setting = NULL;
char* tavrin_pg_user_dicts_setting = NULL;
char* tavrin_pg_stop_words_setting = NULL;

/*
 * What the backend has loaded (in TopMemoryContext, or the library's own memory): the segmenter
 * over the dictionary with the user's word lists, the stop words, the settings they were loaded
 * for, and what the list files looked like then.
 */
typedef struct FileStamp {
  char* path;
  bool present;
  struct timespec modified;
  off_t size;
  ino_t inode;
} FileStamp;

static tavrin_segmenter* segmenter = NULL;
static tavrin_stop_words* stop_words = NULL;
static char* loaded_dic = NULL;
static char* loaded_user_dicts = NULL;
static char* loaded_stop_words = NULL;
static FileStamp* stamps = NULL;
static int stamp_count = 0;
/* The start of the statement that last compared the files with their stamps. */
static TimestampTz files_checked_at = 0;

void _PG_init(void);
PG_FUNCTION_INFO_V1(tavrin_reload);

/*
 * The files a list setting names: the value cut at commas when `several`, each part trimmed of
 * spaces; NIL for none. In CurrentMemoryContext.
 */
static List* setting_files(const char* value, bool several) {
  List* files = NIL;
  const char* at = value ? value : "";

  while (*at != '\0') {
    const char* end = several ? strchr(at, ',') : NULL;
    size_t length = end ? (size_t)(end - at) : strlen(at);

    while (length > 0 && isspace((unsigned char)*at)) at++, length--;
    while (length > 0 && isspace((unsigned char)at[length - 1])) length--;
    if (length > 0) files = lappend(files, pnstrdup(at, length));
    if (end == NULL) break;
    at = end + 1;
  }
  return files;
}

/* A setting that names files is refused, and stays as it was, when one of them cannot be read. */
static bool check_readable(List* files) {
  ListCell* cell;

  foreach (cell, files) {
    const char* path = (const char*)lfirst(cell);
    FILE* file = AllocateFile(path, "r");

    if (file == NULL) {
      GUC_check_errdetail("The file \"%s\" cannot be read: %m.", path);
      return false;
    }
    FreeFile(file);
  }
  list_free_deep(files);
  return true;
}

static bool check_user_dicts(char** newval, void** extra, GucSource source) {
  (void)extra;
  (void)source;
  return check_readable(setting_files(*newval, true));
}

static bool check_stop_words(char** newval, void** extra, GucSource source) {
  (void)extra;
  (void)source;
  return check_readable(setting_files(*newval, false));
}

void _PG_init(void) {
  DefineCustomStringVariable(
      "tavrin.dic", "Dictionary folder of the tavrin text search parser.",
      "A folder holding m.dat, key.dat and dic.txt; empty means the "
      "dictionary installed with tavrin. Change it only with a reindex: "
      "indexed documents keep the words of the dictionary they were read with.",
      &tavrin_pg_dic_setting, "", PGC_SUSET, 0, NULL, NULL, NULL);
  DefineCustomStringVariable(
      "tavrin.user_dicts", "Word lists added to the tavrin dictionary.",
      "Files of `word [frequency] [tag]` lines (UTF-8 or GBK), separated by commas, added in "
      "order to the words of tavrin.dic. A changed file is read again at the next statement. "
      "Reindex after a change: indexed documents keep the words they were read with.",
      &tavrin_pg_user_dicts_setting, "", PGC_SUSET, 0, check_user_dicts, NULL, NULL);
  DefineCustomStringVariable(
      "tavrin.stop_words", "Stop-word list of the tavrin text search parser.",
      "A UTF-8 file of one word a line; those words give no lexeme, in documents and queries "
      "alike, and take no position. A changed file is read again at the next statement.",
      &tavrin_pg_stop_words_setting, "", PGC_SUSET, 0, check_stop_words, NULL, NULL);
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

static const char* setting(const char* value) {
  return value ? value : "";
}

/* How the list files look now, in TopMemoryContext; *count is set to how many. */
static FileStamp* stamp_files(int* count) {
  List* files = list_concat(setting_files(tavrin_pg_user_dicts_setting, true),
                            setting_files(tavrin_pg_stop_words_setting, false));
  FileStamp* made =
      MemoryContextAllocZero(TopMemoryContext, sizeof(FileStamp) * (list_length(files) + 1));
  ListCell* cell;
  int n = 0;

  foreach (cell, files) {
    struct stat info;

    made[n].path = MemoryContextStrdup(TopMemoryContext, (const char*)lfirst(cell));
    made[n].present = stat(made[n].path, &info) == 0;
    if (made[n].present) {
      made[n].modified = info.st_mtim;
      made[n].size = info.st_size;
      made[n].inode = info.st_ino;
    }
    n++;
  }
  list_free_deep(files);
  *count = n;
  return made;
}

static void free_stamps(FileStamp* list, int count) {
  int i;

  if (list == NULL) return;
  for (i = 0; i < count; i++) pfree(list[i].path);
  pfree(list);
}

/* Whether a list file changed (or came or went) since the lists were loaded. */
static bool files_changed(void) {
  int count;
  FileStamp* now = stamp_files(&count);
  bool changed = count != stamp_count;
  int i;

  for (i = 0; i < count && !changed; i++) {
    changed = now[i].present != stamps[i].present || now[i].size != stamps[i].size ||
              now[i].inode != stamps[i].inode ||
              now[i].modified.tv_sec != stamps[i].modified.tv_sec ||
              now[i].modified.tv_nsec != stamps[i].modified.tv_nsec;
  }
  free_stamps(now, count);
  return changed;
}

/*
 * A word list of tavrin.user_dicts that a session's first load left out: a WARNING naming the file
 * and the line at fault (the library's message), so that the session still works.
 */
static void warn_list_left_out(char* message) {
  const char* text = library_message(message, "tavrin: a word list could not be read");

  ereport(WARNING,
          (errcode(ERRCODE_CONFIG_FILE_ERROR), errmsg("%s", text),
           errdetail("This session goes on without the words of that list until the file is "
                     "mended; sessions that loaded it before keep the words they loaded."),
           errhint("Mend the file, or take it out of tavrin.user_dicts; documents indexed "
                   "meanwhile lack its words until they are indexed again.")));
}

/*
 * Loads the dictionary of tavrin.dic with the lists of tavrin.user_dicts, and the stop words of
 * tavrin.stop_words, into *made_segmenter and *made_stop_words. Returns false, with nothing made
 * and the library's message in *message, when something cannot be loaded. With `skip_bad_lists`,
 * a word list that cannot be read is left out with a WARNING instead, and the others are added.
 */
static bool load_lists(tavrin_segmenter** made_segmenter, tavrin_stop_words** made_stop_words,
                       char** message, bool skip_bad_lists) {
  tavrin_dictionary* dictionary = NULL;
  List* lists = setting_files(tavrin_pg_user_dicts_setting, true);
  List* stop_files = setting_files(tavrin_pg_stop_words_setting, false);
  ListCell* cell;
  tavrin_status status;

  *made_segmenter = NULL;
  *made_stop_words = NULL;
  status = tavrin_dictionary_load(setting(tavrin_pg_dic_setting), &dictionary, message);
  foreach (cell, lists) {
    tavrin_dictionary* more = NULL;

    if (status != TAVRIN_OK) break;
    status =
        tavrin_dictionary_with_word_list(dictionary, (const char*)lfirst(cell), &more, message);
    if (status == TAVRIN_ERROR_DICTIONARY && skip_bad_lists) {
      /* The dictionary stays as it was before this list. */
      warn_list_left_out(*message);
      *message = NULL;
      status = TAVRIN_OK;
      continue;
    }
    tavrin_dictionary_free(dictionary);
    dictionary = more;
  }
  if (status == TAVRIN_OK && stop_files != NIL)
    status = tavrin_stop_words_load((const char*)linitial(stop_files), made_stop_words, message);
  if (status == TAVRIN_OK) status = tavrin_segmenter_new(dictionary, made_segmenter, message);
  /* The segmenter keeps its own share of the dictionary. */
  tavrin_dictionary_free(dictionary);
  list_free_deep(lists);
  list_free_deep(stop_files);
  if (status == TAVRIN_OK) return true;
  tavrin_stop_words_free(*made_stop_words);
  *made_stop_words = NULL;
  return false;
}

static void replace_string(char** slot, const char* value) {
  char* copy = MemoryContextStrdup(TopMemoryContext, value);

  if (*slot != NULL) pfree(*slot);
  *slot = copy;
}

/*
 * Loads the lists again. On a failure nothing changes: an ERROR when `raise`, else a WARNING (once
 * for the files as they are, which are stamped so that only a further change tries again). A
 * session that has loaded nothing yet has no lists to keep: a word list it cannot read is left
 * out with a WARNING (see load_lists), so that a list that went bad does not make every new
 * session's statements fail; once the file changes, the next statement reads it again.
 */
static void reload_lists(bool raise) {
  tavrin_segmenter* made = NULL;
  tavrin_stop_words* made_stop_words = NULL;
  char* message = NULL;
  int count;
  FileStamp* now;

  if (GetDatabaseEncoding() != PG_UTF8)
    ereport(ERROR, (errcode(ERRCODE_FEATURE_NOT_SUPPORTED),
                    errmsg("tavrin text search needs a UTF8 database, this one is %s",
                           GetDatabaseEncodingName())));
  /* Stamped before reading, so that a change made while the files load is seen next time. */
  now = stamp_files(&count);
  if (!load_lists(&made, &made_stop_words, &message, segmenter == NULL)) {
    const char* text = library_message(message, "tavrin: out of memory");

    if (raise || segmenter == NULL) {
      free_stamps(now, count);
      ereport(ERROR,
              (errcode(ERRCODE_CONFIG_FILE_ERROR), errmsg("%s", text),
               errhint("Set tavrin.dic to a tavrin dictionary folder (empty for the installed "
                       "one), and tavrin.user_dicts and tavrin.stop_words to readable lists.")));
    }
    ereport(WARNING, (errcode(ERRCODE_CONFIG_FILE_ERROR), errmsg("%s", text),
                      errdetail("The word lists loaded before stay in use.")));
    free_stamps(stamps, stamp_count);
    stamps = now;
    stamp_count = count;
    return;
  }
  tavrin_segmenter_free(segmenter);
  tavrin_stop_words_free(stop_words);
  segmenter = made;
  stop_words = made_stop_words;
  replace_string(&loaded_dic, setting(tavrin_pg_dic_setting));
  replace_string(&loaded_user_dicts, setting(tavrin_pg_user_dicts_setting));
  replace_string(&loaded_stop_words, setting(tavrin_pg_stop_words_setting));
  free_stamps(stamps, stamp_count);
  stamps = now;
  stamp_count = count;
}

void tavrin_pg_require_dictionary(void) {
  TimestampTz statement;

  /* Called for every piece: the common case compares without allocating. */
  if (segmenter != NULL && strcmp(loaded_dic, setting(tavrin_pg_dic_setting)) == 0 &&
      strcmp(loaded_user_dicts, setting(tavrin_pg_user_dicts_setting)) == 0 &&
      strcmp(loaded_stop_words, setting(tavrin_pg_stop_words_setting)) == 0) {
    /* The files are looked at once a statement: a few stat() calls. */
    statement = GetCurrentStatementStartTimestamp();
    if (statement == files_checked_at) return;
    files_checked_at = statement;
    if (stamp_count == 0 || !files_changed()) return;
    reload_lists(false);
    return;
  }
  files_checked_at = GetCurrentStatementStartTimestamp();
  reload_lists(true);
}

/* tavrin_reload(): the dictionary, word lists and stop words read again now, in this session. */
Datum tavrin_reload(PG_FUNCTION_ARGS) {
  (void)fcinfo;
  files_checked_at = GetCurrentStatementStartTimestamp();
  reload_lists(true);
  PG_RETURN_VOID();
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

void tavrin_pg_query_terms(const char* text, size_t length, int rule,
                           tavrin_query_term_callback sink, void* context) {
  tavrin_options options = TAVRIN_OPTIONS_INIT;
  options.mode = TAVRIN_MODE_QUERY;
  char* message = NULL;
  tavrin_status status;

  tavrin_pg_require_dictionary();
  options.stop_words = stop_words;
  status = tavrin_query_terms(segmenter, text, length, rule, &options, sink, context, &message);
  if (status != TAVRIN_OK && status != TAVRIN_ERROR_STOPPED)
    ereport(ERROR, (errcode(ERRCODE_INTERNAL_ERROR),
                    errmsg("tavrin: %s", library_message(message, tavrin_status_text(status)))));
}

bool tavrin_pg_tokenize_each(const char* text, size_t length, int index_mode,
                             tavrin_token_callback sink, void* context) {
  tavrin_options options = TAVRIN_OPTIONS_INIT;
  size_t given = 0;
  bool check = true;

  options.mode = index_mode ? TAVRIN_MODE_INDEX : TAVRIN_MODE_QUERY;
  tavrin_pg_require_dictionary();
  options.stop_words = stop_words;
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
