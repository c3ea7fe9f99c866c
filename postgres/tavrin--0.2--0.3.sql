-- From tavrin 0.2: the function that reads the word lists and stop words again.
\echo Use "ALTER EXTENSION tavrin UPDATE TO '0.3'" to load this file. \quit

CREATE FUNCTION tavrin_reload() RETURNS void
  AS 'MODULE_PATHNAME' LANGUAGE C VOLATILE;

-- What a user typed into a search box, as a tsquery for ts_rank: any of its words (rule 'any',
-- the default) or every one (rule 'all'); quoted text is an exact phrase (postgres/typed_query.c).
CREATE FUNCTION tavrin_tsquery(text, rule text DEFAULT 'any') RETURNS tsquery
  AS 'MODULE_PATHNAME' LANGUAGE C STABLE PARALLEL SAFE;
