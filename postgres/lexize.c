/*
 * The text search dictionary template tavrin. It reads one parser piece and gives its normalised
 * text (traditional characters simplified, letters lower case) and the dictionary words inside
 * it, all at the piece's one position: 中国人民银行 gives 中国人民银行, 中国, 人民银行, 人民, 银行.
 *
 * Queries are read the same way (PostgreSQL cannot tell them apart), and that is sound: the
 * lexemes of one query piece are ANDed, and inside a phrase PostgreSQL wants ANDed lexemes at one
 * position, which a document gives wherever it holds the piece, alone or inside a longer word.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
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

Datum tavrin_dict_lexize(PG_FUNCTION_ARGS) {
  const char* piece = (const char*)PG_GETARG_POINTER(1);
  int length = PG_GETARG_INT32(2);
  long count = tavrin_tokenize_or_error(piece, (size_t)length, 1);
  TSLexeme* lexemes;
  long i;
  long n = 0;

  if (count == 0) PG_RETURN_POINTER(NULL);
  lexemes = palloc0(sizeof(TSLexeme) * (count + 1));
  for (i = 0; i < count; i++) {
    TavrinToken token;
    long j;
    bool seen = false;

    tavrin_bridge_token(i, &token);
    for (j = 0; j < n && !seen; j++)
      seen = strlen(lexemes[j].lexeme) == token.length &&
             memcmp(lexemes[j].lexeme, token.text, token.length) == 0;
    if (seen) continue;
    /* One split variant: a query ANDs these lexemes. */
    lexemes[n].lexeme = pnstrdup(token.text, token.length);
    lexemes[n].nvariant = 1;
    n++;
  }
  PG_RETURN_POINTER(lexemes);
}
