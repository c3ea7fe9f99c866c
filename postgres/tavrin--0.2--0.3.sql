-- From tavrin 0.2: the function that reads the word lists and stop words again.
\echo Use "ALTER EXTENSION tavrin UPDATE TO '0.3'" to load this file. \quit

CREATE FUNCTION tavrin_reload() RETURNS void
  AS 'MODULE_PATHNAME' LANGUAGE C VOLATILE;
