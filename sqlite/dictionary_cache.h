// The dictionaries that the SQLite extension has loaded, one per folder, kept for the life of the
// process: every FTS5 table and every connection that names the same folder shares one loaded
// dictionary, so opening a table costs a lookup, not a load.
//
// Ownership: the cache owns the loaded dictionaries; callers get copies, which share the table.
// Thread safety: sharedDictionary() may be called from any number of threads at once.
#pragma once

#include <tavrin/tavrin.h>

#include <string_view>

namespace tavrin_sqlite {

// The dictionary loaded from `folder`, or from tavrin::Dictionary::defaultFolder() when `folder`
// is empty. Loads it on first use; a folder that failed to load is tried again next time (the
// user may have mended it). Throws tavrin::DictionaryError with the dictionary's message.
tavrin::Dictionary sharedDictionary(std::string_view folder);

}  // namespace tavrin_sqlite
