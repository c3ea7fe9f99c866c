// The words of a user's word list (Dictionary::withWordList, `--user-dict`) as the pairs that the
// table adds together (DictionaryTable::addPairs): each line cut into `word [frequency] [tag]`, the
// word normalised and trimmed as dic.txt's words are, and hashed. A list that is UTF-8 is read in
// pieces on several threads (dictionary/word_list_pieces.h); the pairs, their order and the error
// for a bad line are the same whatever the number of pieces.
//
// Ownership: none; returns the pairs to the caller.
// Thread safety: may be called from any thread; starts threads of its own for a list in pieces.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/table.h"

namespace tavrin {

// The pairs of the list's words in the order of its lines (blank lines and blank words left out),
// the frequency given clamped to 32 bits, in up to `pieces` pieces one after the other (what
// DictionaryTable::addPairs takes). `bytes` is the content of `file`, UTF-8 or GBK by the rule of
// dic.txt (dictionary/word_list.h); `pieces` is the most pieces to read it in, a thread each (1:
// all on this thread). Throws DictionaryError naming the file and the first bad line when a line is
// not valid in the list's encoding or not `word [frequency] [tag]`. A list read as GBK whose lines
// are partly UTF-8 adds a warning for each such line to `warnings`, as dic.txt's load does.
std::vector<std::vector<DictionaryTable::ListedPair>> listedPairsOf(
    std::string_view bytes, const std::filesystem::path& file, std::size_t pieces,
    std::vector<std::string>* warnings = nullptr);

}  // namespace tavrin
