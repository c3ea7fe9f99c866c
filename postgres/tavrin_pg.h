/*
 * What the parts of the PostgreSQL extension share: the tavrin.dic setting and the call that makes
 * its dictionary ready before tokenising.
 *
 * Ownership: the setting belongs to PostgreSQL's configuration system. Thread safety: none needed.
 */
#ifndef TAVRIN_POSTGRES_TAVRIN_PG_H
#define TAVRIN_POSTGRES_TAVRIN_PG_H

#include "bridge.h"

/* The value of tavrin.dic: a dictionary folder, or empty for the installed dictionary. */
extern char* tavrin_dic_setting;

/*
 * Loads the dictionary that tavrin.dic names, unless it is loaded already (once per backend, and
 * again when the setting changes). Raises an ERROR with the dictionary's message when it cannot
 * be loaded, or when the database encoding is not UTF8.
 */
void tavrin_require_dictionary(void);

/* tavrin_bridge_tokenize(), raising an ERROR with its message when it fails. */
long tavrin_tokenize_or_error(const char* text, size_t length, int index_mode);

#endif
