/*
 * The text search dictionary template tavrin. It reads one parser piece and gives its normalised
 * text (traditional characters simplified, letters lower case) and the dictionary words inside
 * it, all at the piece's one position: 中国人民银行 gives 中国人民银行, 中国, 人民银行, 人民, 银行.
 * Read as a token of the tavrin parser, a piece also gives the words that begin in it and end in
 * a later piece (为 in 为|生产力 gives 为 and 为生), which the parser keeps (parser.c).
 *
 * Queries are read the same way (PostgreSQL cannot tell them apart), and that is sound: the
 * lexemes of one query piece are ANDed, and inside a phrase PostgreSQL wants ANDed lexemes at one
 * position, which a document gives wherever it holds the piece, alone or inside a longer word.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "miscadmin.h"
#include "nodes/pg_list.h"
#include "tavrin_pg.h"
#include "tsearch/ts_public.h"

PG_FUNCTION_INFO_V1(tavrin_dict_init);
PG_FUNCTION_INFO_V1(tavrin_dict_lexize);

Datum tavrin_dict_init(PG_FUNCTION_ARGS) {
  List* options = (List*)PG_GETARG_POINTER(0);

  if (list_length(options) > 0)
    ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                    errmsg("the tavrin dictionary takes no parameters"),
                    errhint("The dictionary folder is the setting tavrin.dic.")));
  PG_RETURN_POINTER(NULL);
}

/* The distinct lexemes of one piece, kept as the library gives them. */
typedef struct Lexemes {
  TSLexeme* items; /* terminated by an empty one, as PostgreSQL wants */
  size_t count;
  size_t room;
  bool out_of_room;
} Lexemes;

/* Called from inside the library: no ERROR, a failure stops the tokenising instead. */
static int keep_lexeme(void* context, const tavrin_token* token) {
  Lexemes* lexemes = (Lexemes*)context;
  char* text;
  size_t i;

  for (i = 0; i < lexemes->count; i++)
    if (strlen(lexemes->items[i].lexeme) == token->length &&
        memcmp(lexemes->items[i].lexeme, token->text, token->length) == 0)
      return 0;
  if (lexemes->count + 1 >= lexemes->room) {
    size_t room = lexemes->room * 2;
    TSLexeme* items = tavrin_pg_grow(lexemes->items, lexemes->room, room, sizeof(TSLexeme));

    if (items == NULL) {
      lexemes->out_of_room = true;
      return 1;
    }
    memset(items + lexemes->room, 0, (room - lexemes->room) * sizeof(TSLexeme));
    lexemes->items = items;
    lexemes->room = room;
  }
  text = tavrin_pg_grow(NULL, 0, token->length + 1, 1);
  if (text == NULL) {
    lexemes->out_of_room = true;
    return 1;
  }
  memcpy(text, token->text, token->length);
  text[token->length] = '\0';
  /* One split variant: a query ANDs these lexemes. */
  lexemes->items[lexemes->count].lexeme = text;
  lexemes->items[lexemes->count].nvariant = 1;
  lexemes->count++;
  return 0;
}

Datum tavrin_dict_lexize(PG_FUNCTION_ARGS) {
  const char* piece = (const char*)PG_GETARG_POINTER(1);
  int length = PG_GETARG_INT32(2);
  Lexemes lexemes = {palloc0(sizeof(TSLexeme) * 16), 0, 16, false};

  CHECK_FOR_INTERRUPTS();
  tavrin_pg_tokenize_each(piece, (size_t)length, 1, keep_lexeme, &lexemes);
  if (!lexemes.out_of_room) tavrin_pg_crossing_words(piece, (size_t)length, keep_lexeme, &lexemes);
  if (lexemes.out_of_room)
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                    errdetail("tavrin: no room for the words of a piece of %d bytes.", length)));
  if (lexemes.count == 0) PG_RETURN_POINTER(NULL);
  PG_RETURN_POINTER(lexemes.items);
}
