/*
 * The C interface <tavrin/tavrin_c.h>, used from C as a C program uses it: loading and its errors,
 * items and tokens with their offsets, results that belong to the caller, the streaming callback
 * and stopping it, and invalid arguments answered with a status. Each result is written out as one
 * line of text and compared with the line expected, so a failure shows both.
 *
 * Usage: c_api_test DICTIONARY_FOLDER
 */
#define _DEFAULT_SOURCE /* setenv, strdup, and mmap's MAP_ANONYMOUS and MAP_NORESERVE */

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <tavrin/tavrin_c.h>
#include <unistd.h>

static int failures = 0;

#define CHECK(condition) check((condition), #condition, __FILE__, __LINE__)

static void check(int ok, const char* what, const char* file, int line) {
  if (!ok) {
    fprintf(stderr, "%s:%d: failed: %s\n", file, line, what);
    failures++;
  }
}

#define CHECK_TEXT(got, want, trace) check_text((got), (want), (trace), __FILE__, __LINE__)

static void check_text(const char* got, const char* want, const char* trace, const char* file,
                       int line) {
  if (strcmp(got, want) != 0) {
    fprintf(stderr, "%s:%d: %s\n  got:      %s\n  expected: %s\n", file, line, trace, got, want);
    failures++;
  }
}

/* A line of text being written, as large as any result of these tests needs. */
typedef struct Line {
  char text[8192];
  size_t used;
} Line;

static void line_add(Line* line, const char* format, ...) {
  va_list args;
  int n;

  va_start(args, format);
  n = vsnprintf(line->text + line->used, sizeof line->text - line->used, format, args);
  va_end(args);
  if (n < 0 || (size_t)n >= sizeof line->text - line->used) {
    fprintf(stderr, "a result outgrew the test's line\n");
    exit(1);
  }
  line->used += (size_t)n;
}

static const char* kind_name(tavrin_token_kind kind) {
  switch (kind) {
    case TAVRIN_TOKEN_WORD:
      return "word";
    case TAVRIN_TOKEN_STRETCH:
      return "stretch";
    case TAVRIN_TOKEN_CHAR:
      return "char";
    case TAVRIN_TOKEN_NUMBER:
      return "number";
    case TAVRIN_TOKEN_LATIN:
      return "latin";
    case TAVRIN_TOKEN_RUN:
      return "run";
  }
  return "?";
}

/* "银行 run @2 7-13 3-5", with a "+" after the position of a colocated token. */
static void add_token(Line* line, const tavrin_token* t) {
  line_add(line, "%s%.*s %s @%zu%s %zu-%zu %zu-%zu", line->used ? " | " : "", (int)t->length,
           t->text, kind_name(t->kind), t->position, t->colocated ? "+" : "", t->start, t->end,
           t->char_start, t->char_end);
}

static const char* tokens_line(const tavrin_tokens* tokens, Line* line) {
  size_t i;

  line->used = 0;
  line->text[0] = '\0';
  for (i = 0; i < tavrin_tokens_count(tokens); i++) add_token(line, tavrin_tokens_at(tokens, i));
  return line->text;
}

/* "words: a b c; runs: d e". */
static const char* items_line(const tavrin_items* items, Line* line) {
  size_t i;
  size_t length;
  const char* s;

  line->used = 0;
  line_add(line, "words:");
  for (i = 0; i < tavrin_items_word_count(items); i++) {
    s = tavrin_items_word(items, i, &length);
    line_add(line, " %.*s", (int)length, s);
  }
  line_add(line, "; runs:");
  for (i = 0; i < tavrin_items_run_count(items); i++) {
    s = tavrin_items_run(items, i, &length);
    line_add(line, " %.*s", (int)length, s);
  }
  return line->text;
}

static void test_load_errors(const char* dic) {
  char missing[4096];
  char* message = (char*)"untouched";
  tavrin_dictionary* dictionary = (tavrin_dictionary*)&message;
  const char* saved = getenv("TAVRIN_DIC");
  char* saved_copy = saved ? strdup(saved) : NULL;

  snprintf(missing, sizeof missing, "%s/no-such-folder", dic);

  /* A folder that is not there: the dictionary status, no handle, a message naming the folder. */
  CHECK(tavrin_dictionary_load(missing, &dictionary, &message) == TAVRIN_ERROR_DICTIONARY);
  CHECK(dictionary == NULL);
  CHECK(message != NULL && strstr(message, missing) != NULL);
  tavrin_message_free(message);
  /* A caller that wants no message gets the status all the same. */
  CHECK(tavrin_dictionary_load(missing, &dictionary, NULL) == TAVRIN_ERROR_DICTIONARY);

  /* NULL and "" both mean the default folder, which $TAVRIN_DIC names when set. */
  setenv("TAVRIN_DIC", missing, 1);
  CHECK(tavrin_dictionary_load(NULL, &dictionary, &message) == TAVRIN_ERROR_DICTIONARY);
  CHECK(message != NULL && strstr(message, missing) != NULL);
  tavrin_message_free(message);
  CHECK(tavrin_dictionary_load("", &dictionary, &message) == TAVRIN_ERROR_DICTIONARY);
  CHECK(message != NULL && strstr(message, missing) != NULL);
  tavrin_message_free(message);

  setenv("TAVRIN_DIC", dic, 1);
  message = (char*)"untouched";
  CHECK(tavrin_dictionary_load(NULL, &dictionary, &message) == TAVRIN_OK);
  CHECK(message == NULL);
  CHECK(dictionary != NULL && strcmp(tavrin_dictionary_folder(dictionary), dic) == 0);
  tavrin_dictionary_free(dictionary);

  if (saved_copy) {
    setenv("TAVRIN_DIC", saved_copy, 1);
    free(saved_copy);
  } else {
    unsetenv("TAVRIN_DIC");
  }
}

static void test_dictionary(const tavrin_dictionary* dictionary) {
  static const struct {
    const char* word;
    int encoding;
    int found;
  } cases[] = {
      {"银行", TAVRIN_ENCODING_UTF8, 1},
      {"銀行", TAVRIN_ENCODING_UTF8, 1},
      {"\xe3\x79\xd0\xd0", TAVRIN_ENCODING_GBK, 1},  /* 銀行 */
      {"\xe3\x79\xd0\xd0", TAVRIN_ENCODING_UTF8, 0}, /* not valid UTF-8 */
      {"行银", TAVRIN_ENCODING_UTF8, 0},
      {"银行", 7, 0}, /* no such encoding */
  };
  size_t i;

  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    if (tavrin_dictionary_contains(dictionary, cases[i].word, strlen(cases[i].word),
                                   cases[i].encoding) != cases[i].found) {
      fprintf(stderr, "contains case %zu (%s): expected %d\n", i, cases[i].word, cases[i].found);
      failures++;
    }
  }
}

/* A word list added to a dictionary gives a new one; the old one keeps its words, and a list that
   cannot be read gives the dictionary status, no handle and a message naming the file. */
static void test_word_list(const tavrin_dictionary* dictionary) {
  char path[] = "/tmp/tavrin-c-words-XXXXXX";
  char missing[64];
  char* message = NULL;
  tavrin_dictionary* added = NULL;
  const char* words = "雪王奶茶 5\n冰城甜蜜\n";
  const int fd = mkstemp(path);
  CHECK(fd >= 0);
  if (fd < 0) return;
  CHECK(write(fd, words, strlen(words)) == (ssize_t)strlen(words));
  close(fd);

  CHECK(tavrin_dictionary_with_word_list(dictionary, path, &added, &message) == TAVRIN_OK);
  CHECK(message == NULL && added != NULL);
  CHECK(tavrin_dictionary_contains(added, "雪王奶茶", strlen("雪王奶茶"), 0) == 1);
  CHECK(tavrin_dictionary_contains(added, "冰城甜蜜", strlen("冰城甜蜜"), 0) == 1);
  CHECK(tavrin_dictionary_contains(added, "银行", strlen("银行"), 0) == 1);
  CHECK(tavrin_dictionary_contains(dictionary, "雪王奶茶", strlen("雪王奶茶"), 0) == 0);
  tavrin_dictionary_free(added);

  snprintf(missing, sizeof missing, "%s-missing", path);
  added = (tavrin_dictionary*)&message;
  CHECK(tavrin_dictionary_with_word_list(dictionary, missing, &added, &message) ==
        TAVRIN_ERROR_DICTIONARY);
  CHECK(added == NULL);
  CHECK(message != NULL && strstr(message, missing) != NULL);
  tavrin_message_free(message);
  CHECK(tavrin_dictionary_with_word_list(NULL, path, &added, NULL) ==
        TAVRIN_ERROR_INVALID_ARGUMENT);
  unlink(path);
}

static void test_segment(tavrin_segmenter* segmenter) {
  static const struct {
    const char* text;
    int encoding;
    const char* items;
  } cases[] = {
      {"中國人民銀行發布公告", TAVRIN_ENCODING_UTF8,
       "words: 中国人民银行 发布公告 中国 人民银行 发布 公告 人民 银行; runs: "
       "中国人民银行发布公告"},
      {"我和你 mp3播放器 3.14 銀行", TAVRIN_ENCODING_UTF8,
       "words: 播放; runs: 我和你 mp3 播放器 3.14 银行"},
      {"\xe3\x79\xd0\xd0\x20\xd2\xf8\xd0\xd0", TAVRIN_ENCODING_GBK, "words:; runs: 银行"},
      {"", TAVRIN_ENCODING_UTF8, "words:; runs:"},
  };
  tavrin_items* items = tavrin_items_new();
  Line line;
  size_t i;

  CHECK(items != NULL);
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    CHECK(tavrin_segment(segmenter, cases[i].text, strlen(cases[i].text), cases[i].encoding, items,
                         NULL) == TAVRIN_OK);
    CHECK_TEXT(items_line(items, &line), cases[i].items, cases[i].text);
  }
  /* NULL text of length 0 is the empty document. */
  CHECK(tavrin_segment(segmenter, NULL, 0, TAVRIN_ENCODING_UTF8, items, NULL) == TAVRIN_OK);
  CHECK(tavrin_items_word_count(items) == 0 && tavrin_items_run_count(items) == 0);
  tavrin_items_free(items);
}

static void test_tokenize(tavrin_segmenter* segmenter) {
  static const struct {
    const char* text;
    tavrin_options options;
    const char* tokens;
  } cases[] = {
      /* Offsets point at the input as given: traditional characters, and GBK bytes. */
      {"銀行 银行",
       {sizeof(tavrin_options), TAVRIN_MODE_INDEX, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
       "银行 run @0 0-6 0-2 | 银行 run @2 7-13 3-5"},
      {"\xe3\x79\xd0\xd0\x20\xd2\xf8\xd0\xd0",
       {sizeof(tavrin_options), TAVRIN_MODE_INDEX, 0, TAVRIN_ENCODING_GBK, 0, NULL, 0},
       "银行 run @0 0-4 0-2 | 银行 run @2 5-9 3-5"},
      {"中國人民銀行發布公告",
       {sizeof(tavrin_options), TAVRIN_MODE_QUERY, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
       "中国人民银行 word @0 0-18 0-6 | 发布公告 word @6 18-30 6-10"},
      {"中國人民銀行發布公告",
       {sizeof(tavrin_options), TAVRIN_MODE_INDEX, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
       "中国人民银行 word @0 0-18 0-6 | 中国 word @0+ 0-6 0-2 | 国人 word @1+ 3-9 1-3 | 人民银行 "
       "word @2+ 6-18 2-6 | "
       "人民 word @2+ 6-12 2-4 | 银行 word @4+ 12-18 4-6 | 发布公告 word @6 18-30 6-10 | "
       "发布 word @6+ 18-24 6-8 | 公告 word @8+ 24-30 8-10"},
      {"我和你 mp3播放器 3.14",
       {sizeof(tavrin_options), TAVRIN_MODE_INDEX, 1, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
       "我和你 run @0+ 0-9 0-3 | 我 char @0 0-3 0-1 | 和 char @1 3-6 1-2 | "
       "你 char @2 6-9 2-3 | mp3 latin @3 10-13 4-7 | mp latin @3+ 10-12 4-6 | "
       "3 number @3+ 12-13 6-7 | 播放器 run @4+ 13-22 7-10 | 播放器 word @4 13-22 7-10 | 播放 word "
       "@4+ 13-19 7-9 | "
       "3.14 number @7 23-27 11-15"},
      {"我和你 mp3播放器 3.14",
       {sizeof(tavrin_options), TAVRIN_MODE_QUERY, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
       "我 char @0 0-3 0-1 | 和 char @1 3-6 1-2 | 你 char @2 6-9 2-3 | mp3 latin @3 10-13 4-7 | "
       "播放器 word @4 13-22 7-10 | 3.14 number @7 23-27 11-15"},
      /* The character model joins a name the dictionary lacks; index mode keeps its characters. */
      {"曲哲涵说",
       {sizeof(tavrin_options), TAVRIN_MODE_INDEX, 0, TAVRIN_ENCODING_UTF8, 1, NULL, 0},
       "曲哲涵 stretch @0 0-9 0-3 | 曲 char @0+ 0-3 0-1 | 哲 char @1+ 3-6 1-2 | "
       "涵 char @2+ 6-9 2-3 | 说 char @3 9-12 3-4"},
      {"曲哲涵说",
       {sizeof(tavrin_options), TAVRIN_MODE_QUERY, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
       "曲 char @0 0-3 0-1 | 哲 char @1 3-6 1-2 | 涵 char @2 6-9 2-3 | 说 char @3 9-12 3-4"},
  };
  tavrin_tokens* tokens = tavrin_tokens_new();
  Line line;
  size_t i;

  CHECK(tokens != NULL);
  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    CHECK(tavrin_tokenize(segmenter, cases[i].text, strlen(cases[i].text), &cases[i].options,
                          tokens, NULL) == TAVRIN_OK);
    CHECK_TEXT(tokens_line(tokens, &line), cases[i].tokens, cases[i].text);
    /* The array and the accessor give the same tokens. */
    CHECK(tavrin_tokens_data(tokens) == tavrin_tokens_at(tokens, 0));
    CHECK(tavrin_tokens_at(tokens, tavrin_tokens_count(tokens)) == NULL);
  }
  /* NULL options are the defaults: index mode, UTF-8. */
  CHECK(tavrin_tokenize(segmenter, cases[3].text, strlen(cases[3].text), NULL, tokens, NULL) ==
        TAVRIN_OK);
  CHECK_TEXT(tokens_line(tokens, &line), cases[3].tokens, "NULL options");
  tavrin_tokens_free(tokens);
}

/* Stop words from a file, and pinyin, through the options; a word list added to a dictionary. A
   list that cannot be read is refused with its name. */
static void test_stop_words_pinyin_and_word_lists(tavrin_segmenter* segmenter, const char* dic) {
  char path[] = "/tmp/tavrin-c-stop-XXXXXX";
  tavrin_stop_words* stop_words = NULL;
  tavrin_options options = TAVRIN_OPTIONS_INIT;
  tavrin_tokens* tokens = tavrin_tokens_new();
  char* message = NULL;
  Line line;
  FILE* file;
  int fd = mkstemp(path);

  options.mode = TAVRIN_MODE_QUERY;
  CHECK(fd >= 0 && (file = fdopen(fd, "w")) != NULL);
  if (fd < 0 || file == NULL) return;
  fputs("的\n和\n", file);
  fclose(file);
  CHECK(tavrin_stop_words_load(path, &stop_words, &message) == TAVRIN_OK);
  CHECK(message == NULL);
  options.stop_words = stop_words;
  CHECK(tavrin_tokenize(segmenter, "我和你的", strlen("我和你的"), &options, tokens, NULL) ==
        TAVRIN_OK);
  CHECK_TEXT(tokens_line(tokens, &line), "我 char @0 0-3 0-1 | 你 char @1 6-9 2-3", "stop words");
  options.mode = TAVRIN_MODE_INDEX;
  options.stop_words = NULL;
  options.pinyin = 1;
  CHECK(tavrin_tokenize(segmenter, "银行", strlen("银行"), &options, tokens, NULL) == TAVRIN_OK);
  CHECK_TEXT(tokens_line(tokens, &line),
             "银行 run @0 0-6 0-2 | yinxing latin @0+ 0-6 0-2 | yx latin @0+ 0-6 0-2", "pinyin");
  tavrin_stop_words_free(stop_words);

  /* A word list added to the dictionary: the new dictionary has the word, the old one not. */
  {
    tavrin_dictionary* base = NULL;
    tavrin_dictionary* more = NULL;

    CHECK((file = fopen(path, "w")) != NULL);
    if (file == NULL) return;
    fputs("栗咕噜呱 100\n", file);
    fclose(file);
    CHECK(tavrin_dictionary_load(dic, &base, NULL) == TAVRIN_OK);
    CHECK(tavrin_dictionary_with_word_list(base, path, &more, &message) == TAVRIN_OK);
    CHECK(more != NULL &&
          tavrin_dictionary_contains(more, "栗咕噜呱", strlen("栗咕噜呱"), TAVRIN_ENCODING_UTF8));
    CHECK(!tavrin_dictionary_contains(base, "栗咕噜呱", strlen("栗咕噜呱"), TAVRIN_ENCODING_UTF8));
    tavrin_dictionary_free(more);
    remove(path);
    more = (tavrin_dictionary*)&line;
    CHECK(tavrin_dictionary_with_word_list(base, path, &more, &message) == TAVRIN_ERROR_DICTIONARY);
    CHECK(more == NULL && message != NULL && strstr(message, path) != NULL);
    tavrin_message_free(message);
    tavrin_dictionary_free(base);
  }

  stop_words = (tavrin_stop_words*)&line;
  CHECK(tavrin_stop_words_load(path, &stop_words, &message) == TAVRIN_ERROR_WORD_LIST);
  CHECK(stop_words == NULL);
  CHECK(message != NULL && strstr(message, path) != NULL);
  tavrin_message_free(message);
  tavrin_tokens_free(tokens);
}

static int count_token(void* context, const tavrin_token* token) {
  (void)token;
  ++*(size_t*)context;
  return 0;
}

/* Results belong to the caller: what one call gave stays as it was through later calls of the
   same segmenter (long documents that make it grow its scratch memory and give it back), and
   after the segmenter and the dictionary are freed. A handle filled again holds the new result
   only. */
static void test_results_belong_to_the_caller(const char* dic) {
  static const char doc[] = "中國人民銀行發布公告，我和你 mp3 3.14。";
  const char* piece = "中国人民银行发布公告，工商银行发布年报。";
  size_t repeats = 120000; /* 2.4 million characters: past the size after which the segmenter
                              gives its scratch memory back */
  size_t piece_length = strlen(piece);
  char* big = malloc(piece_length * repeats + 1);
  tavrin_dictionary* dictionary = NULL;
  tavrin_segmenter* segmenter = NULL;
  tavrin_tokens* kept = tavrin_tokens_new();
  tavrin_tokens* other = tavrin_tokens_new();
  tavrin_items* kept_items = tavrin_items_new();
  tavrin_items* other_items = tavrin_items_new();
  Line expected_tokens, expected_items, line;
  size_t count = 0;
  size_t i;

  CHECK(big != NULL && kept && other && kept_items && other_items);
  for (i = 0; i < repeats; i++) memcpy(big + i * piece_length, piece, piece_length);
  big[piece_length * repeats] = '\0';
  CHECK(tavrin_dictionary_load(dic, &dictionary, NULL) == TAVRIN_OK);
  CHECK(tavrin_segmenter_new(dictionary, &segmenter, NULL) == TAVRIN_OK);
  /* The segmenter keeps its own share of the dictionary. */
  tavrin_dictionary_free(dictionary);

  CHECK(tavrin_tokenize(segmenter, doc, strlen(doc), NULL, kept, NULL) == TAVRIN_OK);
  CHECK(tavrin_segment(segmenter, doc, strlen(doc), TAVRIN_ENCODING_UTF8, kept_items, NULL) ==
        TAVRIN_OK);
  tokens_line(kept, &expected_tokens);
  items_line(kept_items, &expected_items);

  for (i = 0; i < 2; i++) {
    /* The long document streamed and segmented (its items are few); a shorter one tokenized. */
    CHECK(tavrin_tokenize_each(segmenter, big, strlen(big), NULL, count_token, &count, NULL) ==
          TAVRIN_OK);
    CHECK(tavrin_segment(segmenter, big, strlen(big), TAVRIN_ENCODING_UTF8, other_items, NULL) ==
          TAVRIN_OK);
    CHECK(tavrin_tokenize(segmenter, big, piece_length * 1000, NULL, other, NULL) == TAVRIN_OK);
    CHECK(tavrin_tokens_count(other) > 1000);
    CHECK(tavrin_tokenize(segmenter, "银行", strlen("银行"), NULL, other, NULL) == TAVRIN_OK);
    CHECK(tavrin_segment(segmenter, "银行", strlen("银行"), TAVRIN_ENCODING_UTF8, other_items,
                         NULL) == TAVRIN_OK);
  }
  CHECK(count > 2 * repeats);
  CHECK_TEXT(tokens_line(kept, &line), expected_tokens.text, "tokens after later calls");
  CHECK_TEXT(items_line(kept_items, &line), expected_items.text, "items after later calls");
  /* Filled again with a short document, a handle that held a long one holds the short one only. */
  CHECK_TEXT(tokens_line(other, &line), "银行 run @0 0-6 0-2", "reused tokens");
  CHECK_TEXT(items_line(other_items, &line), "words:; runs: 银行", "reused items");

  tavrin_segmenter_free(segmenter);
  CHECK_TEXT(tokens_line(kept, &line), expected_tokens.text, "tokens after the segmenter");
  CHECK_TEXT(items_line(kept_items, &line), expected_items.text, "items after the segmenter");

  tavrin_tokens_free(kept);
  tavrin_tokens_free(other);
  tavrin_items_free(kept_items);
  tavrin_items_free(other_items);
  free(big);
}

/* What the callback saw, and when it stops. */
typedef struct Walk {
  Line line;
  size_t calls;
  size_t stop_after; /* 0: never */
} Walk;

static int keep_token(void* context, const tavrin_token* token) {
  Walk* walk = (Walk*)context;

  add_token(&walk->line, token);
  walk->calls++;
  return walk->stop_after != 0 && walk->calls == walk->stop_after;
}

static void test_callback(tavrin_segmenter* segmenter) {
  static const char doc[] = "中國人民銀行發布公告，我和你 mp3 3.14。";
  static const tavrin_options modes[] = {
      {sizeof(tavrin_options), TAVRIN_MODE_INDEX, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
      {sizeof(tavrin_options), TAVRIN_MODE_QUERY, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0},
      {sizeof(tavrin_options), TAVRIN_MODE_INDEX, 1, TAVRIN_ENCODING_UTF8, 0, NULL, 0}};
  tavrin_tokens* tokens = tavrin_tokens_new();
  Line line;
  Walk walk;
  char* message = (char*)"untouched";
  size_t i;

  /* Every token, as tavrin_tokenize gives them, in each mode. */
  for (i = 0; i < sizeof modes / sizeof modes[0]; i++) {
    memset(&walk, 0, sizeof walk);
    CHECK(tavrin_tokenize(segmenter, doc, strlen(doc), &modes[i], tokens, NULL) == TAVRIN_OK);
    CHECK(tavrin_tokenize_each(segmenter, doc, strlen(doc), &modes[i], keep_token, &walk,
                               &message) == TAVRIN_OK);
    CHECK(message == NULL);
    CHECK_TEXT(walk.line.text, tokens_line(tokens, &line), "tokens through the callback");
    CHECK(walk.calls == tavrin_tokens_count(tokens));
  }

  /* Stopped: no more calls after the one that said stop, and a status that says so. */
  for (i = 1; i <= 2; i++) {
    memset(&walk, 0, sizeof walk);
    walk.stop_after = i;
    message = (char*)"untouched";
    CHECK(tavrin_tokenize_each(segmenter, doc, strlen(doc), NULL, keep_token, &walk, &message) ==
          TAVRIN_ERROR_STOPPED);
    CHECK(walk.calls == i);
    CHECK(message == NULL);
  }
  /* The segmenter is sound after a stop. */
  memset(&walk, 0, sizeof walk);
  CHECK(tavrin_tokenize_each(segmenter, "銀行", strlen("銀行"), NULL, keep_token, &walk, NULL) ==
        TAVRIN_OK);
  CHECK_TEXT(walk.line.text, "银行 run @0 0-6 0-2", "after a stop");
  tavrin_tokens_free(tokens);
}

/* The options' size says which fields the caller has: the init macro and function give the
   defaults; a caller built before the later fields existed (a smaller size) gets those fields'
   defaults, and what lies past its size is never read, not even a pointer. */
static void test_options_size(tavrin_segmenter* segmenter) {
  static const char doc[] = "曲哲涵说银行";
  tavrin_options from_macro = TAVRIN_OPTIONS_INIT;
  tavrin_options from_function;
  tavrin_options older;
  tavrin_tokens* tokens = tavrin_tokens_new();
  Line expected;
  Line line;

  memset(&from_function, 0xff, sizeof from_function);
  tavrin_options_init(&from_function);
  CHECK(from_macro.size == sizeof(tavrin_options) && from_function.size == sizeof(tavrin_options));
  CHECK(tavrin_tokenize(segmenter, doc, strlen(doc), NULL, tokens, NULL) == TAVRIN_OK);
  tokens_line(tokens, &expected);
  CHECK(tavrin_tokenize(segmenter, doc, strlen(doc), &from_macro, tokens, NULL) == TAVRIN_OK);
  CHECK_TEXT(tokens_line(tokens, &line), expected.text, "TAVRIN_OPTIONS_INIT");
  CHECK(tavrin_tokenize(segmenter, doc, strlen(doc), &from_function, tokens, NULL) == TAVRIN_OK);
  CHECK_TEXT(tokens_line(tokens, &line), expected.text, "tavrin_options_init");

  /* Query mode, and fields past the size that would fail if read: a stop-word pointer that
     points nowhere, the character model, pinyin. */
  tavrin_options_init(&older);
  older.mode = TAVRIN_MODE_QUERY;
  CHECK(tavrin_tokenize(segmenter, doc, strlen(doc), &older, tokens, NULL) == TAVRIN_OK);
  tokens_line(tokens, &expected);
  older.size = offsetof(tavrin_options, character_model);
  older.character_model = 1;
  older.stop_words = (const tavrin_stop_words*)(size_t)1;
  older.pinyin = 1;
  CHECK(tavrin_tokenize(segmenter, doc, strlen(doc), &older, tokens, NULL) == TAVRIN_OK);
  CHECK_TEXT(tokens_line(tokens, &line), expected.text, "fields past the size");
  tavrin_tokens_free(tokens);
}

/* An invalid argument is a status and a message naming the call, never a crash. The message is
   read through `message` after the call has set it. */
static void expect_invalid(tavrin_status status, char** message, const char* call, int line) {
  if (status != TAVRIN_ERROR_INVALID_ARGUMENT || *message == NULL ||
      strstr(*message, call) == NULL) {
    fprintf(stderr, "%s:%d: %s: status %d, message %s\n", __FILE__, line, call, (int)status,
            *message ? *message : "(none)");
    failures++;
  }
  tavrin_message_free(*message);
  *message = NULL;
}

static void test_invalid_arguments(tavrin_segmenter* segmenter) {
  static const tavrin_options bad_mode = {
      sizeof(tavrin_options), 5, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0};
  static const tavrin_options bad_encoding = {
      sizeof(tavrin_options), TAVRIN_MODE_INDEX, 0, -1, 0, NULL, 0};
  /* Zeroed options, without the init: their size is 0. */
  static const tavrin_options no_size = {0, TAVRIN_MODE_QUERY, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0};
  tavrin_items* items = tavrin_items_new();
  tavrin_tokens* tokens = tavrin_tokens_new();
  tavrin_dictionary* dictionary = NULL;
  tavrin_segmenter* made = (tavrin_segmenter*)&dictionary;
  Walk walk;
  char* m = NULL;
  size_t length = 99;

  memset(&walk, 0, sizeof walk);
  expect_invalid(tavrin_dictionary_load(NULL, NULL, &m), &m, "tavrin_dictionary_load", __LINE__);
  expect_invalid(tavrin_segmenter_new(NULL, &made, &m), &m, "tavrin_segmenter_new", __LINE__);
  CHECK(made == NULL);
  expect_invalid(tavrin_segment(NULL, "a", 1, 0, items, &m), &m, "tavrin_segment", __LINE__);
  expect_invalid(tavrin_segment(segmenter, "a", 1, 0, NULL, &m), &m, "tavrin_segment", __LINE__);
  expect_invalid(tavrin_segment(segmenter, NULL, 1, 0, items, &m), &m, "tavrin_segment", __LINE__);
  expect_invalid(tavrin_segment(segmenter, "a", 1, 2, items, &m), &m, "tavrin_segment", __LINE__);
  expect_invalid(tavrin_tokenize(NULL, "a", 1, NULL, tokens, &m), &m, "tavrin_tokenize", __LINE__);
  expect_invalid(tavrin_tokenize(segmenter, "a", 1, NULL, NULL, &m), &m, "tavrin_tokenize",
                 __LINE__);
  expect_invalid(tavrin_tokenize(segmenter, NULL, 1, NULL, tokens, &m), &m, "tavrin_tokenize",
                 __LINE__);
  expect_invalid(tavrin_tokenize(segmenter, "a", 1, &bad_mode, tokens, &m), &m, "tavrin_tokenize",
                 __LINE__);
  expect_invalid(tavrin_tokenize(segmenter, "a", 1, &bad_encoding, tokens, &m), &m,
                 "tavrin_tokenize", __LINE__);
  CHECK(tavrin_tokenize(segmenter, "a", 1, &no_size, tokens, &m) == TAVRIN_ERROR_INVALID_ARGUMENT &&
        m != NULL && strstr(m, "TAVRIN_OPTIONS_INIT") != NULL);
  expect_invalid(TAVRIN_ERROR_INVALID_ARGUMENT, &m, "tavrin_tokenize", __LINE__);
  expect_invalid(tavrin_tokenize_each(segmenter, "a", 1, &no_size, keep_token, &walk, &m), &m,
                 "tavrin_tokenize_each", __LINE__);
  expect_invalid(tavrin_tokenize_each(NULL, "a", 1, NULL, keep_token, &walk, &m), &m,
                 "tavrin_tokenize_each", __LINE__);
  expect_invalid(tavrin_tokenize_each(segmenter, "a", 1, NULL, NULL, &walk, &m), &m,
                 "tavrin_tokenize_each", __LINE__);
  expect_invalid(tavrin_tokenize_each(segmenter, NULL, 1, NULL, keep_token, &walk, &m), &m,
                 "tavrin_tokenize_each", __LINE__);
  expect_invalid(tavrin_tokenize_each(segmenter, "a", 1, &bad_mode, keep_token, &walk, &m), &m,
                 "tavrin_tokenize_each", __LINE__);
  CHECK(walk.calls == 0);

  /* A failed call empties the result it was given, as a successful one replaces it. */
  CHECK(tavrin_tokenize(segmenter, "银行", strlen("银行"), NULL, tokens, NULL) == TAVRIN_OK);
  CHECK(tavrin_tokenize(segmenter, "银行", strlen("银行"), &bad_mode, tokens, NULL) ==
        TAVRIN_ERROR_INVALID_ARGUMENT);
  CHECK(tavrin_tokens_count(tokens) == 0 && tavrin_tokens_data(tokens) == NULL);
  CHECK(tavrin_segment(segmenter, "银行", strlen("银行"), 0, items, NULL) == TAVRIN_OK);
  CHECK(tavrin_segment(segmenter, "银行", strlen("银行"), 9, items, NULL) ==
        TAVRIN_ERROR_INVALID_ARGUMENT);
  CHECK(tavrin_items_run_count(items) == 0);

  /* Accessors of NULL handles and beyond the last answer nothing. */
  CHECK(tavrin_items_word_count(NULL) == 0 && tavrin_items_run_count(NULL) == 0);
  CHECK(tavrin_items_word(NULL, 0, &length) == NULL && length == 0);
  CHECK(tavrin_items_run(items, 0, NULL) == NULL);
  CHECK(tavrin_tokens_count(NULL) == 0 && tavrin_tokens_data(NULL) == NULL);
  CHECK(tavrin_tokens_at(NULL, 0) == NULL);
  CHECK(tavrin_dictionary_folder(NULL) == NULL);
  CHECK(tavrin_dictionary_warning_count(NULL) == 0 && tavrin_dictionary_warning(NULL, 0) == NULL);
  CHECK(tavrin_dictionary_contains(NULL, "银行", strlen("银行"), 0) == 0);

  /* Freeing NULL does nothing. */
  tavrin_dictionary_free(NULL);
  tavrin_segmenter_free(NULL);
  tavrin_items_free(NULL);
  tavrin_tokens_free(NULL);
  tavrin_message_free(NULL);
  tavrin_items_free(items);
  tavrin_tokens_free(tokens);
}

/* Text the library refuses comes back as TAVRIN_ERROR_INPUT with its message. A document of 4 GiB
   cannot be tokenized (its offsets would not fit the library's 32-bit ones); the refusal comes
   before a byte is read, so the 4 GiB are an untouched mapping, no memory. */
static void test_refused_input(tavrin_segmenter* segmenter) {
  size_t size = (size_t)1 << 32;
  void* text = mmap(NULL, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  tavrin_tokens* tokens = tavrin_tokens_new();
  char* message = NULL;

  if (text == MAP_FAILED) {
    fprintf(stderr, "c_api_test: no room to map 4 GiB; the refused document is not tried\n");
  } else {
    CHECK(tavrin_tokenize(segmenter, text, size, NULL, tokens, &message) == TAVRIN_ERROR_INPUT);
    CHECK(message != NULL && strstr(message, "4 GiB") != NULL);
    CHECK(tavrin_tokens_count(tokens) == 0);
    tavrin_message_free(message);
    munmap(text, size);
  }
  tavrin_tokens_free(tokens);
}

/* Query terms written as "kind:text" with a "!" for a required term and "^" for a cover. */
static int add_term(void* context, const tavrin_query_term* term) {
  static const char* const kinds[] = {"?", "piece", "joined", "inner", "phrase", "prefix"};
  Line* line = (Line*)context;

  line_add(line, "%s%s%s:%.*s[%zu,%zu] ", term->required ? "!" : "", term->covers ? "^" : "",
           kinds[term->kind], (int)term->length, term->text, term->start, term->end);
  return 0;
}

static int stop_at_first_term(void* context, const tavrin_query_term* term) {
  (void)term;
  ++*(int*)context;
  return 1;
}

static void test_query_terms(tavrin_segmenter* segmenter) {
  static const struct {
    const char* typed;
    int rule;
    const char* terms;
  } cases[] = {
      {"道同是谁", TAVRIN_QUERY_ANY,
       "piece:道[0,3] piece:同[3,6] joined:道同[0,6] piece:是[6,9] joined:同是[3,9] piece:谁[9,12] "
       "joined:是谁[6,12] "},
      {"图书馆 \"北京\" zhoujie", TAVRIN_QUERY_ALL,
       "!piece:图书馆[0,9] ^inner:图书[0,6] ^inner:书馆[3,9] !phrase:北京[11,17] "
       "!prefix:zhoujie[19,26] "},
      {"", TAVRIN_QUERY_ANY, ""},
  };
  size_t i;
  int calls = 0;
  char* message = NULL;

  for (i = 0; i < sizeof cases / sizeof cases[0]; i++) {
    Line line = {{0}, 0};
    CHECK(tavrin_query_terms(segmenter, cases[i].typed, strlen(cases[i].typed), cases[i].rule, NULL,
                             add_term, &line, NULL) == TAVRIN_OK);
    CHECK_TEXT(line.text, cases[i].terms, cases[i].typed);
  }
  CHECK(tavrin_query_terms(segmenter, "中国 银行", strlen("中国 银行"), TAVRIN_QUERY_ANY, NULL,
                           stop_at_first_term, &calls, NULL) == TAVRIN_ERROR_STOPPED);
  CHECK(calls == 1);
  CHECK(tavrin_query_terms(segmenter, "x", 1, 7, NULL, add_term, NULL, &message) ==
        TAVRIN_ERROR_INVALID_ARGUMENT);
  CHECK(message != NULL && strstr(message, "rule") != NULL);
  tavrin_message_free(message);
  CHECK(tavrin_query_terms(NULL, "x", 1, TAVRIN_QUERY_ANY, NULL, add_term, NULL, NULL) ==
        TAVRIN_ERROR_INVALID_ARGUMENT);
}

static void test_status_texts(void) {
  int status;

  for (status = TAVRIN_OK; status <= TAVRIN_ERROR_WORD_LIST; status++)
    CHECK(strcmp(tavrin_status_text(status), "unknown status") != 0);
  CHECK(strcmp(tavrin_status_text(-1), "unknown status") == 0);
  CHECK(strcmp(tavrin_status_text(TAVRIN_ERROR_NO_MEMORY), "out of memory") == 0);
  CHECK(tavrin_version()[0] >= '0' && tavrin_version()[0] <= '9');
}

/* Parts of speech with their byte and character offsets into the input, and keywords by both
   methods, with the outcomes jieba gives for these sentences; bad arguments are refused. */
static void test_tags_and_keywords(const tavrin_dictionary* dictionary) {
  tavrin_tagger* tagger = NULL;
  tavrin_keywords* keywords = NULL;
  char* message = NULL;
  const tavrin_tagged_word* words = NULL;
  const tavrin_keyword* found = NULL;
  size_t count = 0;
  size_t i;
  Line line;
  const char* text = "我爱北京天安门, ok";
  const char* sentence = "小明硕士毕业于中国科学院计算所，后在日本京都大学深造";
  tavrin_keyword_options options;

  CHECK(tavrin_tagger_new(dictionary, &tagger, &message) == TAVRIN_OK && message == NULL);
  CHECK(tavrin_tag(tagger, text, strlen(text), 1, &words, &count, &message) == TAVRIN_OK);
  line.used = 0;
  line.text[0] = '\0';
  for (i = 0; i < count; i++) {
    line_add(&line, "%s%.*s/%s[%zu,%zu|%zu,%zu]", i ? " " : "", (int)words[i].length, words[i].word,
             words[i].tag, words[i].start, words[i].end, words[i].char_start, words[i].char_end);
  }
  CHECK_TEXT(line.text,
             "我/r[0,3|0,1] 爱/v[3,6|1,2] 北京/ns[6,12|2,4] 天安门/ns[12,21|4,7] ,/x[21,22|7,8] "
             " /x[22,23|8,9] ok/eng[23,25|9,11]",
             text);
  CHECK(tavrin_tag(tagger, "", 0, 0, &words, &count, NULL) == TAVRIN_OK && count == 0);
  CHECK(tavrin_tag(tagger, NULL, 3, 1, &words, &count, &message) == TAVRIN_ERROR_INVALID_ARGUMENT);
  tavrin_message_free(message);

  CHECK(tavrin_keywords_new(dictionary, &keywords, &message) == TAVRIN_OK && message == NULL);
  CHECK(tavrin_keywords_extract(keywords, sentence, strlen(sentence), NULL, &found, &count, NULL) ==
        TAVRIN_OK);
  CHECK(count == 7 && strcmp(found[0].word, "日本京都大学") == 0 && found[0].weight > 0 &&
        strcmp(found[0].tag, "") == 0);
  memset(&options, 0, sizeof options);
  options.count = 1;
  options.text_rank = 1;
  options.with_tags = 1;
  CHECK(tavrin_keywords_extract(keywords, sentence, strlen(sentence), &options, &found, &count,
                                NULL) == TAVRIN_OK);
  CHECK(count == 1 && strcmp(found[0].word, "计算所") == 0 && strcmp(found[0].tag, "n") == 0 &&
        found[0].weight == 1.0);
  options.text_rank = 0;
  options.allowed_tags = "ns, nt";
  CHECK(tavrin_keywords_extract(keywords, sentence, strlen(sentence), &options, &found, &count,
                                NULL) == TAVRIN_OK);
  CHECK(count == 1 && strcmp(found[0].word, "日本京都大学") == 0 &&
        strcmp(found[0].tag, "nt") == 0);
  CHECK(tavrin_keywords_set_idf(keywords, "/no/such/idf.txt", &message) == TAVRIN_ERROR_DICTIONARY);
  CHECK(message != NULL && strstr(message, "/no/such/idf.txt") != NULL);
  tavrin_message_free(message);
  tavrin_keywords_free(keywords);
  tavrin_tagger_free(tagger);
  CHECK(tavrin_tagger_new(NULL, &tagger, NULL) == TAVRIN_ERROR_INVALID_ARGUMENT && tagger == NULL);
}

int main(int argc, char** argv) {
  tavrin_dictionary* dictionary = NULL;
  tavrin_segmenter* segmenter = NULL;
  char* message = NULL;

  if (argc != 2) {
    fprintf(stderr, "usage: c_api_test DICTIONARY_FOLDER\n");
    return 2;
  }
  if (tavrin_dictionary_load(argv[1], &dictionary, &message) != TAVRIN_OK) {
    fprintf(stderr, "c_api_test: %s\n", message ? message : "no message");
    return 1;
  }
  if (tavrin_segmenter_new(dictionary, &segmenter, &message) != TAVRIN_OK) {
    fprintf(stderr, "c_api_test: %s\n", message ? message : "no message");
    return 1;
  }
  test_load_errors(argv[1]);
  test_dictionary(dictionary);
  test_word_list(dictionary);
  test_segment(segmenter);
  test_tokenize(segmenter);
  test_stop_words_pinyin_and_word_lists(segmenter, argv[1]);
  test_results_belong_to_the_caller(argv[1]);
  test_callback(segmenter);
  test_options_size(segmenter);
  test_invalid_arguments(segmenter);
  test_refused_input(segmenter);
  test_query_terms(segmenter);
  test_status_texts();
  test_tags_and_keywords(dictionary);
  tavrin_segmenter_free(segmenter);
  tavrin_dictionary_free(dictionary);
  if (failures) fprintf(stderr, "c_api_test: %d failed\n", failures);
  return failures ? 1 : 0;
}
