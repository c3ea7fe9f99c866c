/*
 * The text search parser tavrin. It gives the query-mode pieces of the text (words, stretches,
 * single characters, numbers, Latin runs, two-character runs), one parser token each, so that
 * PostgreSQL numbers them one position each, and the text between them as blank tokens (which
 * ts_headline needs to rebuild the source). The words inside a piece come from the tavrin
 * dictionary (lexize.c), at the piece's position.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "tavrin_pg.h"
#include "tsearch/ts_public.h"

/* The longest blank token: well under PostgreSQL's limit on a token's length (MAXSTRLEN). */
#define MAX_BLANK_BYTES 1024

typedef struct ParserState {
  const char* text;
  size_t length;
  size_t cursor; /* bytes handed out so far */
  long next;     /* the next piece */
  long count;
  TavrinToken* pieces; /* offsets and kinds only; the texts are not kept */
} ParserState;

PG_FUNCTION_INFO_V1(tavrin_parser_start);
PG_FUNCTION_INFO_V1(tavrin_parser_gettoken);
PG_FUNCTION_INFO_V1(tavrin_parser_end);
PG_FUNCTION_INFO_V1(tavrin_parser_lextype);

Datum tavrin_parser_start(PG_FUNCTION_ARGS) {
  ParserState* state = palloc0(sizeof(ParserState));
  long i;

  state->text = (const char*)PG_GETARG_POINTER(0);
  state->length = (size_t)PG_GETARG_INT32(1);
  state->count = tavrin_tokenize_or_error(state->text, state->length, 0);
  /* Copied now: the dictionary tokenises each piece again before the next token is asked for. */
  if (state->count > 0) state->pieces = palloc(sizeof(TavrinToken) * state->count);
  for (i = 0; i < state->count; i++) tavrin_bridge_token(i, &state->pieces[i]);
  PG_RETURN_POINTER(state);
}

Datum tavrin_parser_gettoken(PG_FUNCTION_ARGS) {
  ParserState* state = (ParserState*)PG_GETARG_POINTER(0);
  char** token = (char**)PG_GETARG_POINTER(1);
  int* length = (int*)PG_GETARG_POINTER(2);
  size_t end;
  int type;

  if (state->cursor >= state->length) PG_RETURN_INT32(0);
  if (state->next < state->count && state->pieces[state->next].start == state->cursor) {
    end = state->pieces[state->next].end;
    type = state->pieces[state->next].kind;
    state->next++;
  } else {
    end = state->next < state->count ? state->pieces[state->next].start : state->length;
    /*
     * PostgreSQL drops a token of 2047 bytes or more with a notice, from headlines too, so a
     * long blank is given in parts, each cut before a UTF-8 lead byte.
     */
    if (end - state->cursor > MAX_BLANK_BYTES) {
      end = state->cursor + MAX_BLANK_BYTES;
      while (end > state->cursor + 1 && (state->text[end] & 0xC0) == 0x80) end--;
    }
    type = TAVRIN_TOKEN_BLANK;
  }
  *token = (char*)state->text + state->cursor;
  *length = (int)(end - state->cursor);
  state->cursor = end;
  PG_RETURN_INT32(type);
}

Datum tavrin_parser_end(PG_FUNCTION_ARGS) {
  ParserState* state = (ParserState*)PG_GETARG_POINTER(0);

  if (state->pieces) pfree(state->pieces);
  pfree(state);
  PG_RETURN_VOID();
}

Datum tavrin_parser_lextype(PG_FUNCTION_ARGS) {
  static const struct {
    int id;
    const char* alias;
    const char* description;
  } types[] = {
      {TAVRIN_TOKEN_WORD, "word", "Dictionary word"},
      {TAVRIN_TOKEN_STRETCH, "stretch", "Han characters that no word covers"},
      {TAVRIN_TOKEN_CHAR, "char", "Single Han character"},
      {TAVRIN_TOKEN_NUMBER, "number", "Number"},
      {TAVRIN_TOKEN_LATIN, "latin", "Latin word"},
      {TAVRIN_TOKEN_RUN, "run", "Two-character Han run"},
      {TAVRIN_TOKEN_BLANK, "blank", "Space or punctuation"},
  };
  int n = lengthof(types);
  LexDescr* descr = palloc(sizeof(LexDescr) * (n + 1));
  int i;

  for (i = 0; i < n; i++) {
    descr[i].lexid = types[i].id;
    descr[i].alias = pstrdup(types[i].alias);
    descr[i].descr = pstrdup(types[i].description);
  }
  descr[n].lexid = 0;
  PG_RETURN_POINTER(descr);
}
