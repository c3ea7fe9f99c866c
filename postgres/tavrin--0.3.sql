-- The tavrin text search parser, its dictionary template and dictionary, and the configuration
-- tavrin for documents and queries: each piece and the words inside it at one position.
\echo Use "CREATE EXTENSION tavrin" to load this file. \quit

CREATE FUNCTION tavrin_parser_start(internal, integer) RETURNS internal
  AS 'MODULE_PATHNAME' LANGUAGE C STRICT;
CREATE FUNCTION tavrin_parser_gettoken(internal, internal, internal) RETURNS internal
  AS 'MODULE_PATHNAME' LANGUAGE C STRICT;
CREATE FUNCTION tavrin_parser_end(internal) RETURNS void
  AS 'MODULE_PATHNAME' LANGUAGE C STRICT;
CREATE FUNCTION tavrin_parser_lextype(internal) RETURNS internal
  AS 'MODULE_PATHNAME' LANGUAGE C STRICT;
CREATE FUNCTION tavrin_headline(internal, internal, tsquery) RETURNS internal
  AS 'MODULE_PATHNAME' LANGUAGE C STRICT;

CREATE TEXT SEARCH PARSER tavrin (
  START = tavrin_parser_start,
  GETTOKEN = tavrin_parser_gettoken,
  END = tavrin_parser_end,
  LEXTYPES = tavrin_parser_lextype,
  HEADLINE = tavrin_headline
);

CREATE FUNCTION tavrin_dict_init(internal) RETURNS internal
  AS 'MODULE_PATHNAME' LANGUAGE C STRICT;
CREATE FUNCTION tavrin_dict_lexize(internal, internal, internal, internal) RETURNS internal
  AS 'MODULE_PATHNAME' LANGUAGE C STRICT;

CREATE TEXT SEARCH TEMPLATE tavrin (INIT = tavrin_dict_init, LEXIZE = tavrin_dict_lexize);
CREATE TEXT SEARCH DICTIONARY tavrin (TEMPLATE = tavrin);

CREATE TEXT SEARCH CONFIGURATION tavrin (PARSER = tavrin);
ALTER TEXT SEARCH CONFIGURATION tavrin
  ADD MAPPING FOR word, stretch, char, run, number, latin WITH tavrin;


-- The query for a word still being typed: tavrin_prefix_tsquery('中国人民银') finds 中国人民银行,
-- which to_tsquery('tavrin', '中国人民银:*') cannot (postgres/prefix_query.c says why).
CREATE FUNCTION tavrin_prefix_tsquery(text) RETURNS tsquery
  AS 'MODULE_PATHNAME' LANGUAGE C STABLE STRICT PARALLEL SAFE;

-- What a user typed into a search box, as a tsquery for ts_rank: any of its words (rule 'any',
-- the default) or every one (rule 'all'); quoted text is an exact phrase (postgres/typed_query.c).
CREATE FUNCTION tavrin_tsquery(text, rule text DEFAULT 'any') RETURNS tsquery
  AS 'MODULE_PATHNAME' LANGUAGE C STABLE PARALLEL SAFE;

-- Reads the dictionary folder, the word lists of tavrin.user_dicts and the stop words of
-- tavrin.stop_words again, in this session, now (a changed list is also read again by itself at
-- the next statement). Fails, changing nothing, naming the file that cannot be loaded.
CREATE FUNCTION tavrin_reload() RETURNS void
  AS 'MODULE_PATHNAME' LANGUAGE C VOLATILE;
