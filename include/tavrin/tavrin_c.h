/*
 * tavrin's C interface: Chinese word segmentation for search indexes, for C and for the languages
 * that call C (Rust, Go, Node's addons). The same library as <tavrin/tavrin.h>, whose comments give
 * the rules by which text becomes items and tokens; this header gives the calls.
 *
 *   #include <tavrin/tavrin_c.h>
 *
 *   char* message = NULL;
 *   tavrin_dictionary* dictionary = NULL;                        // once, shared by threads
 *   if (tavrin_dictionary_load(NULL, &dictionary, &message) != TAVRIN_OK) {
 *     fprintf(stderr, "%s\n", message);                          // names the folder, the fault
 *     tavrin_message_free(message);
 *     return 1;
 *   }
 *   tavrin_segmenter* segmenter = NULL;                          // one per thread
 *   tavrin_segmenter_new(dictionary, &segmenter, NULL);
 *   tavrin_tokens* tokens = tavrin_tokens_new();                 // yours, reused
 *   tavrin_options options = TAVRIN_OPTIONS_INIT;                // the defaults, with its size
 *   const char* text = "銀行 银行";
 *   if (tavrin_tokenize(segmenter, text, strlen(text), &options, tokens, NULL) == TAVRIN_OK) {
 *     const tavrin_token* t = tavrin_tokens_data(tokens);
 *     size_t i;
 *     for (i = 0; i < tavrin_tokens_count(tokens); i++)        // 银行@0 [0,6), 银行@2 [7,13)
 *       printf("%.*s@%zu [%zu,%zu)\n", (int)t[i].length, t[i].text, t[i].position, t[i].start,
 *              t[i].end);
 *   }
 *   tavrin_tokens_free(tokens);
 *   tavrin_segmenter_free(segmenter);
 *   tavrin_dictionary_free(dictionary);
 *
 * Errors: every call that can fail returns a tavrin_status, TAVRIN_OK on success. Its last
 * parameter, `char** message`, may be NULL; otherwise it is set to NULL on success and, on a
 * failure, to the library's message (what failed, on which file or input, and what to do), a
 * NUL-terminated string from malloc() that the caller releases with tavrin_message_free() or
 * free(). It stays NULL when even the message found no memory (TAVRIN_ERROR_NO_MEMORY) and for
 * TAVRIN_ERROR_STOPPED, which only says the caller's callback asked to stop; tavrin_status_text()
 * names every status. The message is the call's own, not a thread's "last error", so it is right
 * even for a caller that moves between threads from call to call (a goroutine). No C++ exception
 * leaves a call: memory running short is TAVRIN_ERROR_NO_MEMORY.
 *
 * Ownership: the caller owns every handle it made and frees it once with its _free function
 * (passing NULL does nothing). A segmenter keeps its own share of the dictionary, so the
 * dictionary handle may be freed before the segmenters made from it. Results (tavrin_items,
 * tavrin_tokens) hold their own copy of their text: the strings they give stay valid until that
 * result is filled again or freed, whatever the segmenter does next. Filling the same result
 * again reuses its memory: a warmed-up segmenter with warmed-up results segments without
 * allocating.
 *
 * Threads: a tavrin_dictionary may be shared by any number of threads once loaded. A
 * tavrin_segmenter holds the scratch state of one thread: it may move between threads but must
 * not be used by two at once; so must a result handle.
 *
 * ABI: the shared library is libtavrin.so.1. Calls are only ever added to it; tavrin_options
 * carries its own size, so that fields added to its end keep programs built before them working.
 *
 * The header is C89: it needs only <stddef.h>.
 */
#ifndef TAVRIN_TAVRIN_C_H
#define TAVRIN_TAVRIN_C_H

#include <stddef.h>

#if defined(_WIN32)
#define TAVRIN_C_API
#elif defined(__GNUC__)
/* Exported from libtavrin.so even when the library is built with hidden visibility. */
#define TAVRIN_C_API __attribute__((visibility("default")))
#else
#define TAVRIN_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum tavrin_status {
  TAVRIN_OK = 0,                     /* done */
  TAVRIN_ERROR_DICTIONARY = 1,       /* a dictionary folder missing, unreadable, short or damaged */
  TAVRIN_ERROR_INVALID_ARGUMENT = 2, /* a NULL handle or result, NULL text of non-zero length,
                                        an option value not in its enum */
  TAVRIN_ERROR_NO_MEMORY = 3,        /* memory ran short; nothing was given */
  TAVRIN_ERROR_STOPPED = 4,          /* the callback returned non-zero (no message) */
  TAVRIN_ERROR_INPUT = 5,            /* text the library refuses: 4 GiB or more to tokenize */
  TAVRIN_ERROR_INTERNAL = 6,         /* any other failure inside the library */
  TAVRIN_ERROR_WORD_LIST = 7         /* a stop-word list missing, unreadable or not UTF-8 */
} tavrin_status;

typedef enum tavrin_encoding {
  TAVRIN_ENCODING_UTF8 = 0, /* UTF-8 (the default) */
  TAVRIN_ENCODING_GBK = 1   /* GBK, Windows code page 936 */
} tavrin_encoding;

typedef enum tavrin_mode {
  TAVRIN_MODE_INDEX = 0, /* for documents: pieces and the colocated words inside them (default) */
  TAVRIN_MODE_QUERY = 1  /* for what a user types: the pieces only */
} tavrin_mode;

/* The kind of a token; numbered from 1, so that 0 is never a kind. */
typedef enum tavrin_token_kind {
  TAVRIN_TOKEN_WORD = 1,    /* a dictionary word */
  TAVRIN_TOKEN_STRETCH = 2, /* two or more adjacent Han characters that no word covers (a gap, or
                               a word of the character model with character_model) */
  TAVRIN_TOKEN_CHAR = 3,    /* one Han character that no word covers, or a Han run of one */
  TAVRIN_TOKEN_NUMBER = 4,  /* a number run: 3.14, 2009abc */
  TAVRIN_TOKEN_LATIN = 5,   /* a letter run of any script but Han: mp3, abc2009 */
  TAVRIN_TOKEN_RUN = 6      /* a Han run whole: of two characters always, longer with whole_runs */
} tavrin_token_kind;

typedef struct tavrin_stop_words tavrin_stop_words;

/* How to tokenize. Start from TAVRIN_OPTIONS_INIT or tavrin_options_init(), which set `size` and
   the defaults (index mode, no whole runs, UTF-8 input, no character model, no stop words, no
   pinyin), then set the fields you want; a NULL pointer in its place is the defaults too.

     tavrin_options options = TAVRIN_OPTIONS_INIT;
     options.mode = TAVRIN_MODE_QUERY;

   `size` is the struct's size as the caller was compiled, and the library reads only the fields
   that it covers: fields added to the end of the struct by a later version keep their defaults
   for a caller built before them, so such a caller runs on a later library unchanged. A size of 0
   (options zeroed, or written field by field without the init) is refused with
   TAVRIN_ERROR_INVALID_ARGUMENT. Values the caller passes in are plain ints, so that one outside
   its enum is answered with TAVRIN_ERROR_INVALID_ARGUMENT rather than read as an enum it is not. */
typedef struct tavrin_options {
  size_t size;    /* sizeof(tavrin_options), set by TAVRIN_OPTIONS_INIT or tavrin_options_init() */
  int mode;       /* a tavrin_mode */
  int whole_runs; /* non-zero, index mode: each Han run of 3+ characters also whole, colocated */
  int encoding;   /* a tavrin_encoding: the input's */
  int character_model; /* non-zero: the path's single characters in a row are joined into the
                          words of the dictionary folder's character model (chars.dat), as
                          stretch tokens */
  /* words that give no token (tavrin_stop_words_load); NULL for none. The caller keeps them
     alive while it tokenizes. */
  const tavrin_stop_words* stop_words;
  int pinyin; /* non-zero, index mode: each Han token also its pinyin, colocated (zhongguo, zg) */
} tavrin_options;

/* The defaults, as an initialiser (C89: a constant expression for every field). */
#define TAVRIN_OPTIONS_INIT \
  { sizeof(tavrin_options), TAVRIN_MODE_INDEX, 0, TAVRIN_ENCODING_UTF8, 0, NULL, 0 }

typedef struct tavrin_token {
  const char* text; /* normalised (simplified, lower case), UTF-8, not NUL-terminated */
  size_t length;    /* bytes of text */
  tavrin_token_kind kind;
  int colocated;     /* 1: follows the piece that holds its start (never in query mode) */
  size_t position;   /* phrase position: the unit it starts at (a Han character or a run) */
  size_t start;      /* offset of the token's first byte in the input as given */
  size_t end;        /* one past its last byte */
  size_t char_start; /* the same in code points (Unicode characters) of the input */
  size_t char_end;
} tavrin_token;

/* Opaque handles. */
typedef struct tavrin_dictionary tavrin_dictionary;
typedef struct tavrin_segmenter tavrin_segmenter;
typedef struct tavrin_items tavrin_items;
typedef struct tavrin_tokens tavrin_tokens;

/* The library's version, "MAJOR.MINOR.PATCH". */
TAVRIN_C_API const char* tavrin_version(void);

/* A short static description of a status ("the dictionary could not be loaded"); for an unknown
   value, "unknown status". */
TAVRIN_C_API const char* tavrin_status_text(int status);

/* Releases a message that a call gave; NULL does nothing. The same as free(). */
TAVRIN_C_API void tavrin_message_free(char* message);

/* Sets *options to the defaults with its size, as TAVRIN_OPTIONS_INIT does: for callers that
   cannot use the macro (a binding that fills the struct from another language). NULL does
   nothing. */
TAVRIN_C_API void tavrin_options_init(tavrin_options* options);

/* --- Dictionaries ------------------------------------------------------------------------- */

/*
 * Loads the dictionary in `folder` (m.dat, key.dat and the user's word list dic.txt), or, when
 * `folder` is NULL or "", the default one: the folder in $TAVRIN_DIC when it is set, else the
 * first dic folder found beside the program, beside the installed library, or in the data folder
 * tavrin was installed with. On success *out is the new dictionary; on failure it is set to NULL
 * and the status is TAVRIN_ERROR_DICTIONARY, whose message names the folder (or every folder
 * tried) and the fault.
 */
TAVRIN_C_API tavrin_status tavrin_dictionary_load(const char* folder, tavrin_dictionary** out,
                                                  char** message);

/*
 * A new dictionary: `dictionary` with the words of the word list `file` added (one word a line,
 * optionally followed by its frequency and a tag, `word [frequency] [tag]`; UTF-8 or GBK, as a
 * folder's dic.txt). `dictionary` is unchanged, and segmenters made from it keep its words; the
 * two share their tables. On success *out is the new dictionary (free it with
 * tavrin_dictionary_free); on failure it is set to NULL and the status is
 * TAVRIN_ERROR_DICTIONARY, whose message names the file and the line at fault.
 */
TAVRIN_C_API tavrin_status tavrin_dictionary_with_word_list(const tavrin_dictionary* dictionary,
                                                            const char* file,
                                                            tavrin_dictionary** out,
                                                            char** message);

/* Frees the dictionary; the segmenters made from it keep working. NULL does nothing. */
TAVRIN_C_API void tavrin_dictionary_free(tavrin_dictionary* dictionary);

/*
 * Loads a stop-word list: one word a line, UTF-8, as tavrin::StopWords::load reads it (the rules
 * of what a stop word drops are in <tavrin/tavrin.h>). On success *out is the new list, which any
 * number of threads may use at once; on failure it is set to NULL and the status is
 * TAVRIN_ERROR_WORD_LIST, whose message names the file and the fault (and the line).
 */
TAVRIN_C_API tavrin_status tavrin_stop_words_load(const char* path, tavrin_stop_words** out,
                                                  char** message);

/* Frees the list; it must not be in use by a tokenize call. NULL does nothing. */
TAVRIN_C_API void tavrin_stop_words_free(tavrin_stop_words* stop_words);

/* The folder it was loaded from (NUL-terminated, valid while the dictionary is); NULL for a NULL
   dictionary. */
TAVRIN_C_API const char* tavrin_dictionary_folder(const tavrin_dictionary* dictionary);

/* What the load noticed but did not refuse (no dic.txt, a line of dic.txt it could not read), one
   line each: their number, and the i-th (NUL-terminated, valid while the dictionary is; NULL
   beyond the last). */
TAVRIN_C_API size_t tavrin_dictionary_warning_count(const tavrin_dictionary* dictionary);
TAVRIN_C_API const char* tavrin_dictionary_warning(const tavrin_dictionary* dictionary, size_t i);

/* 1 when the dictionary holds `word` (`length` bytes in `encoding`) once normalised, else 0 (also
   for invalid arguments). */
TAVRIN_C_API int tavrin_dictionary_contains(const tavrin_dictionary* dictionary, const char* word,
                                            size_t length, int encoding);

/* --- Segmenters --------------------------------------------------------------------------- */

/* A segmenter with `dictionary`; *out is set to it, or to NULL on a failure. */
TAVRIN_C_API tavrin_status tavrin_segmenter_new(const tavrin_dictionary* dictionary,
                                                tavrin_segmenter** out, char** message);
TAVRIN_C_API void tavrin_segmenter_free(tavrin_segmenter* segmenter);

/* --- Results ------------------------------------------------------------------------------ */

/* New, empty results; NULL when memory is short. Free each with its _free function. */
TAVRIN_C_API tavrin_items* tavrin_items_new(void);
TAVRIN_C_API void tavrin_items_free(tavrin_items* items);
TAVRIN_C_API tavrin_tokens* tavrin_tokens_new(void);
TAVRIN_C_API void tavrin_tokens_free(tavrin_tokens* tokens);

/* The classic items: the words (words and unmatched stretches, in the order found), then the runs
   of one kind of character (in text order). The i-th of each is returned as a pointer to its UTF-8
   (not NUL-terminated) with its byte length in *length; NULL (and *length 0) beyond the last. A
   NULL `length` is allowed. Counts are 0 for a NULL handle. */
TAVRIN_C_API size_t tavrin_items_word_count(const tavrin_items* items);
TAVRIN_C_API const char* tavrin_items_word(const tavrin_items* items, size_t i, size_t* length);
TAVRIN_C_API size_t tavrin_items_run_count(const tavrin_items* items);
TAVRIN_C_API const char* tavrin_items_run(const tavrin_items* items, size_t i, size_t* length);

/* The tokens, in order: their number, all of them as an array (NULL when there are none), or the
   i-th (NULL beyond the last). */
TAVRIN_C_API size_t tavrin_tokens_count(const tavrin_tokens* tokens);
TAVRIN_C_API const tavrin_token* tavrin_tokens_data(const tavrin_tokens* tokens);
TAVRIN_C_API const tavrin_token* tavrin_tokens_at(const tavrin_tokens* tokens, size_t i);

/* --- Segmenting --------------------------------------------------------------------------- */

/*
 * The classic items of one document of `length` bytes in `encoding`, into `out` (whose earlier
 * contents go, also on a failure). Every string appears once, at its first occurrence. Bytes not
 * valid in the encoding are read as U+FFFD, which separates runs. `text` may be NULL when
 * `length` is 0.
 */
TAVRIN_C_API tavrin_status tavrin_segment(tavrin_segmenter* segmenter, const char* text,
                                          size_t length, int encoding, tavrin_items* out,
                                          char** message);

/*
 * The tokens of one document (every occurrence, in text order, as <tavrin/tavrin.h> describes),
 * into `out` (whose earlier contents go, also on a failure). `options` may be NULL (defaults).
 */
TAVRIN_C_API tavrin_status tavrin_tokenize(tavrin_segmenter* segmenter, const char* text,
                                           size_t length, const tavrin_options* options,
                                           tavrin_tokens* out, char** message);

/*
 * Called with each token in order by tavrin_tokenize_each(); the token and its text are valid
 * only during the call. Returns 0 to go on, non-zero to stop. It must return: a longjmp out of it
 * (a PostgreSQL ERROR, a Lua error) would skip the library's C++ frames; stop instead and act
 * once tavrin_tokenize_each() has returned.
 */
typedef int (*tavrin_token_callback)(void* context, const tavrin_token* token);

/*
 * The same tokens as tavrin_tokenize(), handed to `callback` one by one as they are made: a long
 * document is worked through in slices, so the memory it takes stays a few bytes per input byte
 * however many tokens it gives. Returns TAVRIN_OK when every token was given, TAVRIN_ERROR_STOPPED
 * when the callback stopped it.
 */
TAVRIN_C_API tavrin_status tavrin_tokenize_each(tavrin_segmenter* segmenter, const char* text,
                                                size_t length, const tavrin_options* options,
                                                tavrin_token_callback callback, void* context,
                                                char** message);

/* --- Query terms -------------------------------------------------------------------------- */

/* How query terms are joined (tavrin/query.h): any may match, ranked by how many and how rare
   (the default, what ranked retrieval of typed questions wants), or every piece and phrase must. */
typedef enum tavrin_query_rule { TAVRIN_QUERY_ANY = 0, TAVRIN_QUERY_ALL = 1 } tavrin_query_rule;

typedef enum tavrin_query_term_kind {
  TAVRIN_TERM_PIECE = 1,  /* a token of the typed text in query mode */
  TAVRIN_TERM_JOINED = 2, /* two adjacent single-character pieces, as one exact phrase */
  TAVRIN_TERM_INNER = 3,  /* a dictionary word inside a longer piece */
  TAVRIN_TERM_PHRASE = 4, /* text typed in double quotes: one exact phrase */
  TAVRIN_TERM_PREFIX = 5  /* the last word typed, read as pinyin, as a prefix */
} tavrin_query_term_kind;

typedef struct tavrin_query_term {
  const char* text; /* as typed (a phrase: the text between its quotes), not NUL-terminated */
  size_t length;
  tavrin_query_term_kind kind;
  int required; /* under TAVRIN_QUERY_ALL: the term must match */
  int covers;   /* an inner word inside no other: under TAVRIN_QUERY_ALL a piece is found by
                   itself or by all of its covering inner words */
  size_t start; /* byte offsets in the typed text */
  size_t end;
} tavrin_query_term;

/* Called with each query term in order; the term is valid only during the call. Returns 0 to go
   on, non-zero to stop (then TAVRIN_ERROR_STOPPED). */
typedef int (*tavrin_query_term_callback)(void* context, const tavrin_query_term* term);

/*
 * The terms of what a user typed (UTF-8) for a ranked engine, under `rule` (a tavrin_query_rule),
 * as tavrin/query.h gives them: each term is a string to give to the engine's own analyser (the
 * tavrin tokenizer in query mode), a phrase when it cuts into several tokens. `options` may be
 * NULL; its stop words and character model are used, its mode ignored.
 */
TAVRIN_C_API tavrin_status tavrin_query_terms(tavrin_segmenter* segmenter, const char* text,
                                              size_t length, int rule,
                                              const tavrin_options* options,
                                              tavrin_query_term_callback callback, void* context,
                                              char** message);
/* Parts of speech and keywords, as jieba's jieba.posseg and jieba.analyse give them (the rules are
   in <tavrin/keywords.h>). A tagger and a keyword extractor each hold the scratch state of one
   thread, like a segmenter, and keep their own share of the dictionary. The dictionary folder must
   hold tags.txt and pos_model.txt (and idf.txt for keywords), as the shipped one does; a folder
   without them is TAVRIN_ERROR_DICTIONARY, with a message that says what to copy. */
typedef struct tavrin_tagger tavrin_tagger;
typedef struct tavrin_keywords tavrin_keywords;

typedef struct tavrin_tagged_word {
  const char* word;  /* the text as given, UTF-8: points into the input, not NUL-terminated */
  size_t length;     /* bytes of word */
  const char* tag;   /* jieba's tag ("n", "nr", "eng", "x"), NUL-terminated; valid while the
                        tagger lives */
  size_t start;      /* offset of the word's first byte in the input */
  size_t end;        /* one past its last byte */
  size_t char_start; /* the same in code points of the input */
  size_t char_end;
} tavrin_tagged_word;

TAVRIN_C_API tavrin_status tavrin_tagger_new(const tavrin_dictionary* dictionary,
                                             tavrin_tagger** out, char** message);
TAVRIN_C_API void tavrin_tagger_free(tavrin_tagger* tagger);

/* The words of UTF-8 text and their parts of speech, in order (every byte of the text is in one
   word). hmm non-zero: single characters that no word covers are cut and tagged by the model, as
   jieba's HMM=True. *words is set to the tagger's own array of *count words, valid until its next
   call; the words' texts point into `text`. */
TAVRIN_C_API tavrin_status tavrin_tag(tavrin_tagger* tagger, const char* text, size_t length,
                                      int hmm, const tavrin_tagged_word** words, size_t* count,
                                      char** message);

typedef struct tavrin_keyword {
  const char* word; /* UTF-8, NUL-terminated */
  size_t length;    /* bytes of word */
  const char* tag;  /* with with_tags: the word's tag; else "" */
  double weight;
} tavrin_keyword;

/* How to pick keywords. A NULL pointer in its place is the default: TF-IDF, at most 20. */
typedef struct tavrin_keyword_options {
  size_t count;             /* the most keywords given; 0 for all */
  int text_rank;            /* non-zero: TextRank instead of TF-IDF */
  const char* allowed_tags; /* comma-separated tags a word must have ("ns,n,vn,v"); NULL or "":
                               any for TF-IDF, jieba's ns,n,vn,v for TextRank */
  int with_tags;            /* non-zero, with allowed_tags (or TextRank): each keyword's tag */
} tavrin_keyword_options;

TAVRIN_C_API tavrin_status tavrin_keywords_new(const tavrin_dictionary* dictionary,
                                               tavrin_keywords** out, char** message);
TAVRIN_C_API void tavrin_keywords_free(tavrin_keywords* keywords);
/* Another IDF table (`word idf` a line, UTF-8); TAVRIN_ERROR_DICTIONARY when it cannot be read. */
TAVRIN_C_API tavrin_status tavrin_keywords_set_idf(tavrin_keywords* keywords, const char* path,
                                                   char** message);
/* More stop words (one a line, UTF-8); TAVRIN_ERROR_DICTIONARY when they cannot be read. */
TAVRIN_C_API tavrin_status tavrin_keywords_add_stop_words(tavrin_keywords* keywords,
                                                          const char* path, char** message);
/* The keywords of UTF-8 text, the heaviest first. *out is set to the extractor's own array of
 *count keywords, valid until its next call. */
TAVRIN_C_API tavrin_status tavrin_keywords_extract(tavrin_keywords* keywords, const char* text,
                                                   size_t length,
                                                   const tavrin_keyword_options* options,
                                                   const tavrin_keyword** out, size_t* count,
                                                   char** message);

#ifdef __cplusplus
}
#endif

#endif
