/*
 * tavrin_prefix_tsquery(text): the query for a word that is still being typed, as SQLite's
 * tokenizer reads `中国人民银*`. to_tsquery('tavrin', '中国人民银:*') cannot do it: PostgreSQL
 * hands the parser and the dictionary the operand's text without saying it is a prefix (the :* is
 * put on the lexemes afterwards), so the unfinished word is cut as any text is, into 中国人民 and
 * 银, and no document holds those two at consecutive positions. This function cuts the text into
 * query pieces itself: the pieces as phraseto_tsquery gives them (each piece's lexemes ANDed,
 * pieces joined by <->), except the trailing run of touching Han pieces, which becomes one prefix
 * lexeme, the run as typed (normalised). A last piece that is not Han (a Latin word) is a prefix
 * too.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "lib/stringinfo.h"
#include "tavrin_pg.h"
#include "utils/builtins.h"
#include "utils/fmgrprotos.h"

PG_FUNCTION_INFO_V1(tavrin_prefix_tsquery);

typedef struct Pieces {
  tavrin_token* items; /* text copied into `texts`; items[i].text is an offset there */
  char* texts;
  size_t count, room, used, text_room;
  bool out_of_room;
} Pieces;

/* Called from inside the library: no ERROR. */
static int keep_query_piece(void* context, const tavrin_token* token) {
  Pieces* pieces = (Pieces*)context;

  if (pieces->count == pieces->room) {
    size_t room = pieces->room * 2;
    tavrin_token* items = tavrin_pg_grow(pieces->items, pieces->count, room, sizeof(tavrin_token));

    if (items == NULL) return pieces->out_of_room = true;
    pieces->items = items;
    pieces->room = room;
  }
  if (pieces->used + token->length > pieces->text_room) {
    size_t room = (pieces->used + token->length) * 2;
    char* texts = tavrin_pg_grow(pieces->texts, pieces->used, room, 1);

    if (texts == NULL) return pieces->out_of_room = true;
    pieces->texts = texts;
    pieces->text_room = room;
  }
  pieces->items[pieces->count] = *token;
  pieces->items[pieces->count].text = (const char*)(uintptr_t)pieces->used;
  memcpy(pieces->texts + pieces->used, token->text, token->length);
  pieces->used += token->length;
  pieces->count++;
  return 0;
}

static bool is_han(int kind) {
  return kind == TAVRIN_TOKEN_WORD || kind == TAVRIN_TOKEN_STRETCH || kind == TAVRIN_TOKEN_CHAR ||
         kind == TAVRIN_TOKEN_RUN;
}

/* A tsquery lexeme literal: quoted, quotes doubled and backslashes escaped. */
static void append_lexeme(StringInfo out, const char* text, size_t length, bool prefix) {
  size_t i;

  appendStringInfoChar(out, '\'');
  for (i = 0; i < length; i++) {
    if (text[i] == '\'' || text[i] == '\\') appendStringInfoChar(out, text[i]);
    appendStringInfoChar(out, text[i]);
  }
  appendStringInfoString(out, prefix ? "':*" : "'");
}

/* Appends the distinct lexemes of one piece, as the tavrin dictionary gives them, ANDed. */
static void append_piece_lexemes(StringInfo out, const char* source, size_t length) {
  Pieces lexemes = {palloc(sizeof(tavrin_token) * 16), palloc(256), 0, 16, 0, 256, false};
  size_t i, j;

  tavrin_pg_tokenize_each(source, length, 1, keep_query_piece, &lexemes);
  if (lexemes.out_of_room)
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                    errdetail("tavrin: no room for the words of a query piece.")));
  appendStringInfoChar(out, '(');
  for (i = 0; i < lexemes.count; i++) {
    const char* text = lexemes.texts + (uintptr_t)lexemes.items[i].text;
    bool seen = false;

    for (j = 0; j < i && !seen; j++)
      seen = lexemes.items[j].length == lexemes.items[i].length &&
             memcmp(lexemes.texts + (uintptr_t)lexemes.items[j].text, text,
                    lexemes.items[i].length) == 0;
    if (seen) continue;
    if (i > 0) appendStringInfoString(out, " & ");
    append_lexeme(out, text, lexemes.items[i].length, false);
  }
  appendStringInfoChar(out, ')');
}

Datum tavrin_prefix_tsquery(PG_FUNCTION_ARGS) {
  text* typed = PG_GETARG_TEXT_PP(0);
  Pieces pieces = {palloc(sizeof(tavrin_token) * 16), palloc(256), 0, 16, 0, 256, false};
  StringInfoData out;
  size_t i, run;

  tavrin_pg_tokenize_each(VARDATA_ANY(typed), VARSIZE_ANY_EXHDR(typed), 0, keep_query_piece,
                          &pieces);
  if (pieces.out_of_room)
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                    errdetail("tavrin: no room for the pieces of a query.")));
  /* The trailing run: touching Han pieces at the end. */
  run = pieces.count;
  while (run > 0 && is_han(pieces.items[run - 1].kind) &&
         (run == pieces.count || pieces.items[run - 1].end == pieces.items[run].start))
    run--;
  if (run == pieces.count && pieces.count > 0) run = pieces.count - 1; /* not Han: a prefix too */

  initStringInfo(&out);
  for (i = 0; i < run; i++) {
    const tavrin_token* piece = &pieces.items[i];

    if (i > 0) appendStringInfoString(&out, " <-> ");
    append_piece_lexemes(&out, VARDATA_ANY(typed) + piece->start, piece->end - piece->start);
  }
  if (run < pieces.count) {
    const tavrin_token* last = &pieces.items[pieces.count - 1];
    const size_t from = (size_t)(uintptr_t)pieces.items[run].text;

    if (run > 0) appendStringInfoString(&out, " <-> ");
    append_lexeme(&out, pieces.texts + from, (size_t)(uintptr_t)last->text + last->length - from,
                  true);
  }
  PG_RETURN_DATUM(DirectFunctionCall1(tsqueryin, CStringGetDatum(out.data)));
}
