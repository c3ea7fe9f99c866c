/*
 * The text search parser tavrin. It gives the query-mode pieces of the text (words, stretches,
 * single characters, numbers, Latin runs, two-character runs), one parser token each, so that
 * PostgreSQL numbers them one position each, and the text between them as blank tokens (which
 * ts_headline needs to rebuild the source). The words inside a piece come from the tavrin
 * dictionary (lexize.c), at the piece's position.
 *
 * A dictionary word that begins in one piece and ends in a later one (为生 in 为|生产力, 国人 in
 * 中国|人民) is not inside any piece, and the dictionary sees one piece at a time, so the parser
 * keeps these crossing words, from an index-mode pass over the text, with the piece where each
 * begins; the dictionary asks for them (tavrin_pg_crossing_words) when it reads the piece that
 * the parser gave last. They take that piece's position, as the library's colocated words do.
 *
 * Ownership: the state lives in the memory context that was current at the start; the parse
 * being read is noted in one static pointer, cleared at the end or when that context goes.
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
  size_t given; /* the piece handed out last, plus one (0: none yet) */
  /* Crossing words, in text order: word j begins in piece cross_pieces[j], its normalised
   * text is cross_text[cross_offsets[j], cross_offsets[j + 1]). */
  size_t cross_count;
  size_t cross_room;
  uint32* cross_pieces;
  uint32* cross_offsets; /* cross_count + 1 of them once there is one */
  char* cross_text;
  size_t cross_text_used;
  size_t cross_text_room;
  size_t cross_next;            /* the first crossing word of the piece given last or a later one */
  MemoryContextCallback forget; /* clears current_parse when the state's context goes */
} ParserState;

/* The parse whose tokens PostgreSQL is reading now, or NULL. */
static ParserState* current_parse = NULL;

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

/* The piece that holds byte `offset`, or state->count when none does. */
static size_t piece_holding(const ParserState* state, size_t offset) {
  size_t low = 0, high = state->count;

  while (low < high) {
    size_t middle = low + (high - low) / 2;

    if (state->bounds[2 * middle + 1] <= offset)
      low = middle + 1;
    else
      high = middle;
  }
  return low < state->count && state->bounds[2 * low] <= offset ? low : state->count;
}

/* Called from inside the library, index mode: keeps the colocated words that leave their piece. */
static int keep_crossing_word(void* context, const tavrin_token* token) {
  ParserState* state = (ParserState*)context;
  size_t piece;

  if (!token->colocated) return 0;
  piece = piece_holding(state, token->start);
  if (piece == state->count || token->end <= state->bounds[2 * piece + 1]) return 0;
  if (state->cross_count + 2 > state->cross_room) {
    size_t room = state->cross_room < 64 ? 64 : state->cross_room * 2;
    uint32* pieces = tavrin_pg_grow(state->cross_pieces, state->cross_count, room, sizeof(uint32));
    uint32* offsets;

    if (pieces == NULL) {
      state->out_of_room = true;
      return 1;
    }
    state->cross_pieces = pieces;
    offsets = tavrin_pg_grow(state->cross_offsets, state->cross_count + 1, room, sizeof(uint32));
    if (offsets == NULL) {
      state->out_of_room = true;
      return 1;
    }
    state->cross_offsets = offsets;
    state->cross_room = room;
  }
  if (state->cross_text_used + token->length > state->cross_text_room) {
    size_t room = state->cross_text_room < 1024 ? 1024 : state->cross_text_room * 2;
    char* text;

    while (room < state->cross_text_used + token->length) room *= 2;
    text = tavrin_pg_grow(state->cross_text, state->cross_text_used, room, 1);
    if (text == NULL) {
      state->out_of_room = true;
      return 1;
    }
    state->cross_text = text;
    state->cross_text_room = room;
  }
  memcpy(state->cross_text + state->cross_text_used, token->text, token->length);
  state->cross_offsets[state->cross_count] = (uint32)state->cross_text_used;
  state->cross_text_used += token->length;
  state->cross_pieces[state->cross_count] = (uint32)piece;
  state->cross_count++;
  state->cross_offsets[state->cross_count] = (uint32)state->cross_text_used;
  return 0;
}

static void forget_parse(void* arg) {
  if (current_parse == (ParserState*)arg) current_parse = NULL;
}

int tavrin_pg_crossing_words(const char* token, size_t length, tavrin_token_callback sink,
                             void* context) {
  ParserState* state = current_parse;
  size_t piece, j;

  if (state == NULL || state->given == 0) return 0;
  piece = state->given - 1;
  /* Only the token just handed out, read where the parser gave it. */
  if (token != state->text + state->bounds[2 * piece] ||
      length != state->bounds[2 * piece + 1] - state->bounds[2 * piece])
    return 0;
  /* Pieces are read in order, so the words of earlier pieces are passed once for all. */
  while (state->cross_next < state->cross_count && state->cross_pieces[state->cross_next] < piece)
    state->cross_next++;
  for (j = state->cross_next; j < state->cross_count && state->cross_pieces[j] == piece; j++) {
    tavrin_token word;

    memset(&word, 0, sizeof(word));
    word.text = state->cross_text + state->cross_offsets[j];
    word.length = state->cross_offsets[j + 1] - state->cross_offsets[j];
    word.kind = TAVRIN_TOKEN_WORD;
    word.colocated = 1;
    if (sink(context, &word) != 0) return 1;
  }
  return 0;
}

Datum tavrin_parser_start(PG_FUNCTION_ARGS) {
  ParserState* state = palloc0(sizeof(ParserState));

  state->text = (const char*)PG_GETARG_POINTER(0);
  state->length = (size_t)PG_GETARG_INT32(1);
  /* Kept now: the dictionary tokenises each piece again before the next token is asked for. */
  tavrin_pg_tokenize_each(state->text, state->length, 0, keep_piece, state);
  if (!state->out_of_room && state->count > 1)
    tavrin_pg_tokenize_each(state->text, state->length, 1, keep_crossing_word, state);
  if (state->out_of_room)
    ereport(ERROR, (errcode(ERRCODE_PROGRAM_LIMIT_EXCEEDED),
                    errmsg("tavrin: no room for the pieces of a document of %zu bytes after %zu "
                           "pieces",
                           state->length, state->count),
                    errhint("Split the document, or give the server more memory.")));
  state->forget.func = forget_parse;
  state->forget.arg = state;
  MemoryContextRegisterResetCallback(CurrentMemoryContext, &state->forget);
  current_parse = state;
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
    state->given = state->next;
    current_parse = state;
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

  if (current_parse == state) current_parse = NULL;
  if (state->bounds) pfree(state->bounds);
  if (state->kinds) pfree(state->kinds);
  if (state->cross_pieces) pfree(state->cross_pieces);
  if (state->cross_offsets) pfree(state->cross_offsets);
  if (state->cross_text) pfree(state->cross_text);
  /* The state itself goes with its memory context: that context holds the callback inside it. */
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
