/*
 * The text search dictionary template tavrin. It reads one parser piece and gives its normalised
 * text (traditional characters simplified, letters lower case) and, with expand (the default),
 * the dictionary words inside it, all at the piece's one position: 中国人民银行 gives 中国人民银行,
 * 中国, 人民银行, 人民, 银行. A query piece is expanded too, since PostgreSQL reads queries and
 * documents alike; the lexemes of one piece are ANDed in a query, and a document holds them all
 * wherever it holds the piece.
 */
#include "postgres.h"

#include "commands/defrem.h"
#include "fmgr.h"
#include "tsearch/ts_public.h"

#include "tavrin_pg.h"

typedef struct TavrinDictionary
{
	bool		expand;
} TavrinDictionary;

PG_FUNCTION_INFO_V1(tavrin_dict_init);
PG_FUNCTION_INFO_V1(tavrin_dict_lexize);

Datum
tavrin_dict_init(PG_FUNCTION_ARGS)
{
	List	   *options = (List *) PG_GETARG_POINTER(0);
	TavrinDictionary *dictionary = palloc0(sizeof(TavrinDictionary));
	ListCell   *cell;

	dictionary->expand = true;
	foreach(cell, options)
	{
		DefElem    *option = (DefElem *) lfirst(cell);

		if (strcmp(option->defname, "expand") == 0)
			dictionary->expand = defGetBoolean(option);
		else
			ereport(ERROR,
					(errcode(ERRCODE_INVALID_PARAMETER_VALUE),
					 errmsg("unrecognized tavrin dictionary parameter: \"%s\"", option->defname),
					 errhint("The one parameter is expand (true or false).")));
	}
	PG_RETURN_POINTER(dictionary);
}

Datum
tavrin_dict_lexize(PG_FUNCTION_ARGS)
{
	TavrinDictionary *dictionary = (TavrinDictionary *) PG_GETARG_POINTER(0);
	const char *piece = (const char *) PG_GETARG_POINTER(1);
	int			length = PG_GETARG_INT32(2);
	long		count = tavrin_tokenize_or_error(piece, (size_t) length, dictionary->expand);
	TSLexeme   *lexemes;
	long		i;
	long		n = 0;

	if (count == 0)
		PG_RETURN_POINTER(NULL);
	lexemes = palloc0(sizeof(TSLexeme) * (count + 1));
	for (i = 0; i < count; i++)
	{
		TavrinToken token;
		long		j;
		bool		seen = false;

		tavrin_bridge_token(i, &token);
		for (j = 0; j < n && !seen; j++)
			seen = strlen(lexemes[j].lexeme) == token.length &&
				memcmp(lexemes[j].lexeme, token.text, token.length) == 0;
		if (seen)
			continue;
		lexemes[n].lexeme = pnstrdup(token.text, token.length);
		lexemes[n].nvariant = 1;
		n++;
	}
	PG_RETURN_POINTER(lexemes);
}
