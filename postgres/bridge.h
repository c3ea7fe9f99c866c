/*
 * The C interface between the PostgreSQL glue (C, PostgreSQL headers) and the tavrin library
 * (C++). No C++ exception leaves these functions, and no PostgreSQL ERROR may cross them: a
 * failure comes back as a return value and a message, and the C side raises it with ereport()
 * once no C++ frame is live. So a token sink (called from inside the library) must not raise an
 * ERROR either: it returns false to stop, and its caller acts once the bridge has returned.
 *
 * Ownership: one loaded dictionary and one segmenter per backend process, kept until it exits; the
 * bridge keeps no tokens (each is handed to the sink and forgotten). Thread safety: none needed (a
 * backend has one thread).
 */
#ifndef TAVRIN_POSTGRES_BRIDGE_H
#define TAVRIN_POSTGRES_BRIDGE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Token kinds as the parser numbers its token types (the library's kinds, from 1). */
enum {
  TAVRIN_TOKEN_WORD = 1,    /* a dictionary word */
  TAVRIN_TOKEN_STRETCH = 2, /* two or more adjacent Han characters that no word covers */
  TAVRIN_TOKEN_CHAR = 3,    /* one Han character that no word covers */
  TAVRIN_TOKEN_NUMBER = 4,  /* a number run: 3.14, 2009abc */
  TAVRIN_TOKEN_LATIN = 5,   /* a Latin run: mp3, abc2009 */
  TAVRIN_TOKEN_RUN = 6,     /* a Han run of two characters */
  TAVRIN_TOKEN_BLANK = 7    /* what lies between tokens: spaces, punctuation (parser only) */
};

typedef struct TavrinToken {
  const char* text; /* normalised (simplified, lower case), UTF-8, not terminated; valid only
                       during the sink's call */
  size_t length;
  size_t start; /* byte offsets into the tokenised input */
  size_t end;
  uint32_t position; /* phrase position from 0 */
  int kind;          /* TAVRIN_TOKEN_* */
} TavrinToken;

/* Takes one token; returns false to stop the tokenising. Must not raise a PostgreSQL ERROR. */
typedef bool (*TavrinTokenSink)(void* context, const TavrinToken* token);

/*
 * Makes the dictionary of `folder` (empty: the library's default folder) the one in use, loading
 * it unless it is already. Returns 0, or -1 with *error set to the dictionary's message (valid
 * until the next call).
 */
int tavrin_bridge_load(const char* folder, const char** error);

/*
 * Tokenises UTF-8 text with the dictionary in use, handing each token in order to `sink`: index
 * mode (pieces and the words inside them) when `index_mode` is non-zero, else query mode (pieces
 * only). A long text is worked through in slices. Returns 1 when every token was given, 0 when the
 * sink stopped it, or -1 with *error set (valid until the next call).
 */
int tavrin_bridge_tokenize(const char* text, size_t length, int index_mode, TavrinTokenSink sink,
                           void* context, const char** error);

#ifdef __cplusplus
}
#endif

#endif
