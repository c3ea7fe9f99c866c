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

/*
 * Loads the dictionary (tavrin_require_dictionary) and hands each token of the text to `sink`
 * (see tavrin_bridge_tokenize; the sink must not raise an ERROR). Between tokens it honours
 * PostgreSQL's interrupts: a pending cancel or statement timeout stops the tokenising, and once
 * the library has returned, CHECK_FOR_INTERRUPTS() raises it. Raises an ERROR when the library
 * fails. Returns true when every token was given, false when the sink stopped it.
 */
bool tavrin_tokenize_each(const char* text, size_t length, int index_mode, TavrinTokenSink sink,
                          void* context);

/*
 * Room for `count` items of `size` bytes in CurrentMemoryContext, the `used` first of them copied
 * from `old` (which is then freed; NULL for none). Returns NULL instead of raising an ERROR when
 * the room is more than one allocation may hold (MaxAllocSize) or memory is short, so a token
 * sink may call it.
 */
void* tavrin_grow(void* old, size_t used, size_t count, size_t size);

#endif
