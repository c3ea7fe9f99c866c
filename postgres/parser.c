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
#include "miscadmin.h"
#include "tavrin_pg.h"
#include "tsearch/ts_public.h"

/* The longest blank token: well under PostgreSQL's limit on a token's length (MAXSTRLEN). */
#define MAX_BLANK_BYTES 1024

/* The pieces of a document, compact: about 9 bytes each, in PostgreSQL's memory. */
typedef struct ParserState {
  const char* text;
  size_t length;
  size_t cursor;  /* bytes handed out so far */
  size_t next;    /* the next piece */
  size_t count;   /* pieces */
  size_t room;    /* pieces there is room for */
  uint32* bounds; /* piece i covers bytes [bounds[2i], bounds[2i + 1]) */
  uint8* kinds;   /* tavrin_token_kind of piece i */
  bool out_of_room;
} ParserState;

PG_FUNCTION_INFO_V1(tavrin_parser_start);
PG_FUNCTION_INFO_V1(tavrin_parser_gettoken);
PG_FUNCTION_INFO_V1(tavrin_parser_end);
PG_FUNCTION_INFO_V1(tavrin_parser_lextype);

/* Called from inside the library: no ERROR, a failure stops the tokenising instead. */
static int keep_piece(void* context, const tavrin_token* token) {
  ParserState* state = (ParserState*)context;

  if (state->count == state->room) {
    size_t room = state->room < 256 ? 256 : state->room * 2;
    uint32* bounds = tavrin_pg_grow(state->bounds, 2 * state->count, 2 * room, sizeof(uint32));
    uint8* kinds = bounds ? tavrin_pg_grow(state->kinds, state->count, room, sizeof(uint8)) : NULL;

    if (kinds == NULL) {
      /* tavrin_pg_grow freed nothing it failed on; a new bounds room is kept. */
      if (bounds) state->bounds = bounds;
      state->out_of_room = true;
      return 1;
    }
    state->bounds = bounds;
    state->kinds = kinds;
    state->room = room;
  }
  /* Text is at most 1 GB (PostgreSQL's limit on a value), so 32-bit offsets hold it. */
  state->bounds[2 * state->count] = (uint32)token->start;
  state->bounds[2 * state->count + 1] = (uint32)token->end;
  state->kinds[state->count] = (uint8)token->kind;
  state->count++;
  return 0;
}

Datum tavrin_parser_start(PG_FUNCTION_ARGS) {
  ParserState* state = palloc0(sizeof(ParserState));

  state->text = (const char*)PG_GETARG_POINTER(0);
  state->length = (size_t)PG_GETARG_INT32(1);
  /* Kept now: the dictionary tokenises each piece again before the next token is asked for. */
  tavrin_pg_tokenize_each(state->text, state->length, 0, keep_piece, state);
  if (state->out_of_room)
    ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                    errmsg("tavrin: no room for the pieces of a document of %zu bytes after %zu "
                           "pieces",
                           state->length, state->count),
                    errhint("Split the document, or give the server more memory.")));
  PG_RETURN_POINTER(state);
}

Datum tavrin_parser_gettoken(PG_FUNCTION_ARGS) {
  ParserState* state = (ParserState*)PG_GETARG_POINTER(0);
  char** token = (char**)PG_GETARG_POINTER(1);
  int* length = (int*)PG_GETARG_POINTER(2);
  size_t end;
  int type;

  CHECK_FOR_INTERRUPTS();
  if (state->cursor >= state->length) PG_RETURN_INT32(0);
  if (state->next < state->count && state->bounds[2 * state->next] == state->cursor) {
    end = state->bounds[2 * state->next + 1];
    type = state->kinds[state->next];
    state->next++;
  } else {
    end = state->next < state->count ? state->bounds[2 * state->next] : state->length;
    /*
     * PostgreSQL drops a token of 2047 bytes or more with a notice, from headlines too, so a
     * long blank is given in parts, each cut before a UTF-8 lead byte.
     */
    if (end - state->cursor > MAX_BLANK_BYTES) {
      end = state->cursor + MAX_BLANK_BYTES;
      while (end > state->cursor + 1 && (state->text[end] & 0xC0) == 0x80) end--;
    }
    type = TAVRIN_PG_BLANK;
  }
  *token = (char*)state->text + state->cursor;
  *length = (int)(end - state->cursor);
  state->cursor = end;
  PG_RETURN_INT32(type);
}

Datum tavrin_parser_end(PG_FUNCTION_ARGS) {
  ParserState* state = (ParserState*)PG_GETARG_POINTER(0);

  if (state->bounds) pfree(state->bounds);
  if (state->kinds) pfree(state->kinds);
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
      {TAVRIN_TOKEN_LATIN, "latin", "Word of letters, of any script but Han"},
      {TAVRIN_TOKEN_RUN, "run", "Two-character Han run"},
      {TAVRIN_PG_BLANK, "blank", "Space or punctuation"},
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
