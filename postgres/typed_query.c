/*
 * tavrin_tsquery(text [, rule]): what a user typed into a search box, as a tsquery that ranks well
 * with ts_rank, the terms of the library's query builder (tavrin/query.h): by default any term
 * ORed (rule 'any'), so `书签有什么作用` finds the passages that hold any of its words, the ones
 * with more and rarer first; rule 'all' ANDs the pieces (each by itself, or by all the words of
 * its cover) and the quoted phrases. Each term is the phrase of its query pieces, each piece its
 * lexemes ANDed, as tavrin_prefix_tsquery writes them; a prefix term (the last pinyin word) is a
 * prefix lexeme. Text without a term gives the empty tsquery, which matches nothing.
 */
#include "postgres.h"
/* PostgreSQL wants its own header first. */

#include "fmgr.h"
#include "lib/stringinfo.h"
#include "tavrin_pg.h"
#include "utils/builtins.h"
#include "utils/fmgrprotos.h"

PG_FUNCTION_INFO_V1(tavrin_tsquery);

typedef struct Terms {
  tavrin_query_term* items; /* text copied into `texts`; items[i].text is an offset there */
  char* texts;
  size_t count, room, used, text_room;
  bool out_of_room;
} Terms;

/* Called from inside the library: no ERROR. */
static int keep_term(void* context, const tavrin_query_term* term) {
  Terms* terms = (Terms*)context;

  if (terms->count == terms->room) {
    size_t room = terms->room * 2;
    tavrin_query_term* items =
        tavrin_pg_grow(terms->items, terms->count, room, sizeof(tavrin_query_term));

    if (items == NULL) return terms->out_of_room = true;
    terms->items = items;
    terms->room = room;
  }
  if (terms->used + term->length > terms->text_room) {
    size_t room = (terms->used + term->length) * 2;
    char* texts = tavrin_pg_grow(terms->texts, terms->used, room, 1);

    if (texts == NULL) return terms->out_of_room = true;
    terms->texts = texts;
    terms->text_room = room;
  }
  terms->items[terms->count] = *term;
  terms->items[terms->count].text = (const char*)(uintptr_t)terms->used;
  memcpy(terms->texts + terms->used, term->text, term->length);
  terms->used += term->length;
  terms->count++;
  return 0;
}

/* The term as a tsquery: the phrase of its query pieces, through phraseto_tsquery, or a prefix. */
static void append_term(StringInfo out, const Terms* terms, size_t i) {
  const tavrin_query_term* t = &terms->items[i];
  const char* text = terms->texts + (uintptr_t)t->text;
  char* query;

  if (t->kind == TAVRIN_TERM_PREFIX) {
    size_t k;

    appendStringInfoChar(out, '\'');
    for (k = 0; k < t->length; k++) {
      if (text[k] == '\'' || text[k] == '\\') appendStringInfoChar(out, text[k]);
      appendStringInfoChar(out, text[k]);
    }
    appendStringInfoString(out, "':*");
    return;
  }
  query = DatumGetCString(DirectFunctionCall1(
      tsqueryout, DirectFunctionCall2(phraseto_tsquery_byid,
                                      ObjectIdGetDatum(DatumGetObjectId(DirectFunctionCall1(
                                          regconfigin, CStringGetDatum("tavrin")))),
                                      PointerGetDatum(cstring_to_text_with_len(text, t->length)))));
  appendStringInfoChar(out, '(');
  appendStringInfoString(out, query[0] != '\0' ? query : "''");
  appendStringInfoChar(out, ')');
}

Datum tavrin_tsquery(PG_FUNCTION_ARGS) {
  text* typed;
  int rule = TAVRIN_QUERY_ANY;
  Terms terms = {palloc(sizeof(tavrin_query_term) * 16), palloc(256), 0, 16, 0, 256, false};
  StringInfoData out;
  size_t i, j;
  bool first = true;

  if (PG_ARGISNULL(0)) PG_RETURN_NULL();
  typed = PG_GETARG_TEXT_PP(0);
  if (PG_NARGS() > 1 && !PG_ARGISNULL(1)) {
    char* name = text_to_cstring(PG_GETARG_TEXT_PP(1));

    if (strcmp(name, "all") == 0 || strcmp(name, "and") == 0)
      rule = TAVRIN_QUERY_ALL;
    else if (strcmp(name, "any") != 0 && strcmp(name, "or") != 0)
      ereport(ERROR, (errcode(ERRCODE_INVALID_PARAMETER_VALUE),
                      errmsg("tavrin_tsquery: unknown rule \"%s\"", name),
                      errhint("The rules are 'any' (the default) and 'all'.")));
  }
  tavrin_pg_query_terms(VARDATA_ANY(typed), VARSIZE_ANY_EXHDR(typed), rule, keep_term, &terms);
  if (terms.out_of_room)
    ereport(ERROR, (errcode(ERRCODE_OUT_OF_MEMORY), errmsg("out of memory"),
                    errdetail("tavrin: no room for the terms of a query.")));
  initStringInfo(&out);
  for (i = 0; i < terms.count; i++) {
    const tavrin_query_term* t = &terms.items[i];
    bool cover = false;

    if (rule == TAVRIN_QUERY_ALL && !t->required) continue;
    if (!first) appendStringInfoString(&out, rule == TAVRIN_QUERY_ALL ? " & " : " | ");
    first = false;
    if (rule == TAVRIN_QUERY_ALL && t->kind == TAVRIN_TERM_PIECE) {
      for (j = 0; j < terms.count; j++) {
        const tavrin_query_term* c = &terms.items[j];

        if (!c->covers || c->start < t->start || c->end > t->end) continue;
        appendStringInfoString(&out, cover ? " & " : "( ");
        if (!cover) {
          append_term(&out, &terms, i);
          appendStringInfoString(&out, " | ( ");
        }
        append_term(&out, &terms, j);
        cover = true;
      }
      if (cover) {
        appendStringInfoString(&out, " ) )");
        continue;
      }
    }
    append_term(&out, &terms, i);
  }
  PG_RETURN_DATUM(DirectFunctionCall1(tsqueryin, CStringGetDatum(out.data)));
}
