// What the tokenizer's options load, shared by every table and connection that gives the same
// lists: the dictionary (the folder's, with the user's word lists added) and the stop words. Kept
// for the life of the process, and read again by tavrin_reload(), so that a changed list is seen
// by later statements without closing a connection.
//
// Ownership: the cache owns each loaded set; tokenizers hold shared_ptrs to the set they use, so
// a reload never pulls one from under a statement that is tokenising.
// Thread safety: every function may be called from any number of threads at once.
#pragma once

#include <tavrin/tavrin.h>

#include <cstdint>
#include <memory>

#include "sqlite/tokenizer_options.h"

namespace tavrin_sqlite {

struct LoadedLists {
  tavrin::Dictionary dictionary;
  std::shared_ptr<const tavrin::StopWords> stopWords;  // null: none
};

// The lists of `options`, loaded on first use (the folder through sharedDictionary). Throws
// tavrin::Error (or DictionaryError) naming the file that failed; nothing is kept then.
std::shared_ptr<const LoadedLists> sharedLists(const TokenizerOptions& options);

// A tokenizer instance that uses the lists of `options` says so while it lives, so that
// reloadLists() reads again only what some table still uses (a dropped table's list may be gone).
void useLists(const TokenizerOptions& options);
void stopUsingLists(const TokenizerOptions& options);

// Counts the reloads: a tokenizer that saw another value asks sharedLists() again.
uint64_t listsGeneration();

// Loads every set in use again from its files (the dictionary folder, the user's word
// lists, the stop words), and only when all of them load, puts the new ones in place and counts
// a generation. Returns how many sets were reloaded. Throws naming the file that failed; nothing
// changes then.
std::size_t reloadLists();

}  // namespace tavrin_sqlite
