// The dictionaries that the SQLite extension has loaded, one per folder, kept for the life of the
// process: every FTS5 table and every connection that names the same folder shares one loaded
// dictionary, so opening a table costs a lookup, not a load.
//
// Ownership: the cache owns the loaded dictionaries; callers get copies, which share the table.
// Thread safety: sharedDictionary() may be called from any number of threads at once. No lock is
// held while a folder loads, so a slow load (a folder on a stalled network share) holds up only
// the connections that wait for that folder.
#pragma once

#include <tavrin/tavrin.h>

#include <filesystem>
#include <functional>
#include <string_view>

namespace tavrin_sqlite {

// The folder the extension loads when a table or tavrin_dictionary() names none: $TAVRIN_DIC when
// set; else the first that holds m.dat of LIBDIR/../share/tavrin/dic (the installed extension's
// folder LIBDIR, found from the extension's own file), LIBDIR/../bin/dic (a build tree, which puts
// the extension in build/lib and the dictionary in build/bin/dic) and then the library's own
// default folders (tavrin::Dictionary::defaultFolder). Throws tavrin::DictionaryError naming the
// library's folders tried when none holds m.dat.
std::filesystem::path extensionDictionaryFolder();

using DictionaryLoader = std::function<tavrin::Dictionary(const std::filesystem::path& folder)>;

// The dictionary loaded from `folder`, or from the extension's default folder (see
// extensionDictionaryFolder) when `folder` is empty. Loads it on first use with `load`
// (tavrin::Dictionary::load unless given); a folder that failed to load is tried again next time
// (the user may have mended it). Two threads that ask for a folder not loaded yet may both load
// it; the first to finish is kept and both get it. Throws what `load` throws
// (tavrin::DictionaryError with the dictionary's message).
tavrin::Dictionary sharedDictionary(std::string_view folder, const DictionaryLoader& load = {});

// The folder loaded again from its files, whether or not it is in the cache, which it leaves as
// it is (tavrin_reload() puts it in with replaceSharedDictionary once every list has loaded).
// Throws what tavrin::Dictionary::load throws.
tavrin::Dictionary loadDictionaryAgain(std::string_view folder);
// Puts `dictionary` in the cache for `folder`, in place of the one there.
void replaceSharedDictionary(std::string_view folder, const tavrin::Dictionary& dictionary);

}  // namespace tavrin_sqlite
