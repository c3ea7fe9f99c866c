/*
 * What the parts of the PostgreSQL extension share: the settings and the calls that make their
 * dictionary and stop words ready and tokenise with it, through the library's C interface <tavrin/tavrin_c.h>.
 * No PostgreSQL ERROR may cross the library's C++ frames, so a token sink (called from inside the
 * library) must not raise one: it returns non-zero to stop, and its caller acts once the library
 * has returned.
 *
 * Ownership: the settings belong to PostgreSQL's configuration system; one segmenter and stop-word
 * list per backend, kept until it exits or a setting or list file changes. Thread safety: none needed (a backend has one
 * thread).
 */
#ifndef TAVRIN_POSTGRES_TAVRIN_PG_H
#define TAVRIN_POSTGRES_TAVRIN_PG_H

#include <tavrin/tavrin_c.h>

/*
 * The parser's token types: the library's token kinds (TAVRIN_TOKEN_WORD = 1 to TAVRIN_TOKEN_RUN
 * = 6), and this, what lies between tokens (spaces, punctuation).
 */
#define TAVRIN_PG_BLANK 7

/* The value of tavrin.dic: a dictionary folder, or empty for the installed dictionary. */
extern char* tavrin_pg_dic_setting;
/* tavrin.user_dicts: word lists added to it, separated by commas; tavrin.stop_words: one file. */
extern char* tavrin_pg_user_dicts_setting;
extern char* tavrin_pg_stop_words_setting;

/*
 * Loads the dictionary that tavrin.dic names with the word lists of tavrin.user_dicts, and the
 * stop words of tavrin.stop_words, unless they are loaded already (once per backend, and again
 * when a setting changes). Once a statement it also compares the list files with what they were
 * when read, and reads them again when one changed; when that fails it warns and keeps the lists
 * it had. Raises an ERROR with the library's message when the lists cannot be loaded and none are,
 * or when the database encoding is not UTF8.
 */
void tavrin_pg_require_dictionary(void);

/*
 * Loads the dictionary (tavrin_pg_require_dictionary) and hands each token of the UTF-8 text to
 * `sink` (which must not raise an ERROR; non-zero stops): index mode (pieces and the words inside
 * them) when `index_mode` is non-zero, else query mode (pieces only). Between tokens it honours
 * PostgreSQL's interrupts: a pending cancel or statement timeout stops the tokenising, and once
 * the library has returned, CHECK_FOR_INTERRUPTS() raises it. Raises an ERROR with the library's
 * message when it fails. Returns true when every token was given, false when the sink stopped it.
 */
bool tavrin_pg_tokenize_each(const char* text, size_t length, int index_mode,
                             tavrin_token_callback sink, void* context);

/*
 * Loads the dictionary and hands `sink` (which must not raise an ERROR) each term of what a user
 * typed, under `rule` (a tavrin_query_rule), with the stop words of tavrin.stop_words. Raises an
 * ERROR with the library's message when it fails.
 */
void tavrin_pg_query_terms(const char* text, size_t length, int rule,
                           tavrin_query_term_callback sink, void* context);

/*
 * Hands `sink` each dictionary word that begins in the parser's piece `token` (`length` bytes) and
 * ends in a later piece of the same Han run, normalised (only the text and length of the token
 * are set). Gives them only when `token` is the piece that the tavrin parser handed out last,
 * where it handed it out (the text search machinery reads a piece right after the parser gives
 * it); for any other text, ts_lexize's included, it gives none. Returns non-zero when the sink
 * stopped it. Raises no ERROR.
 */
int tavrin_pg_crossing_words(const char* token, size_t length, tavrin_token_callback sink,
                             void* context);

/*
 * Room for `count` items of `size` bytes in CurrentMemoryContext, the `used` first of them copied
 * from `old` (which is then freed; NULL for none). Returns NULL instead of raising an ERROR when
 * the room is more than one allocation may hold (MaxAllocSize) or memory is short, so a token
 * sink may call it.
 */
void* tavrin_pg_grow(void* old, size_t used, size_t count, size_t size);

#endif
