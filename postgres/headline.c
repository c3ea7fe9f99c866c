/*
 * ts_headline for the tavrin parser: PostgreSQL's own headline builder (prsd_headline), told which
 * of our tokens are blanks. That builder knows the default parser's token types only, so each
 * token is given the default parser's "word" or "blank" type first.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "tavrin_pg.h"
#include "tsearch/ts_public.h"
#include "utils/fmgrprotos.h"

PG_FUNCTION_INFO_V1(tavrin_headline);

static int default_parser_type(const char* alias) {
  LexDescr* descr = (LexDescr*)DatumGetPointer(DirectFunctionCall1(prsd_lextype, (Datum)0));
  int i;

  for (i = 0; descr[i].lexid != 0; i++)
    if (strcmp(descr[i].alias, alias) == 0) return descr[i].lexid;
  elog(ERROR, "tavrin: the default text search parser has no token type \"%s\"", alias);
  return 0;
}

Datum tavrin_headline(PG_FUNCTION_ARGS) {
  static int word_type = 0;
  static int blank_type = 0;
  HeadlineParsedText* prs = (HeadlineParsedText*)PG_GETARG_POINTER(0);
  int i;

  if (word_type == 0) {
    word_type = default_parser_type("word");
    blank_type = default_parser_type("blank");
  }
  for (i = 0; i < prs->curwords; i++)
    prs->words[i].type = prs->words[i].type == TAVRIN_PG_BLANK ? blank_type : word_type;
  return DirectFunctionCall3(prsd_headline, PG_GETARG_DATUM(0), PG_GETARG_DATUM(1),
                             PG_GETARG_DATUM(2));
}
