// The word store of a dictionary folder (dictionary/word_store.h): read from the folder's
// words.dat when that was made for the files in hand and is sound, else built from the texts,
// words.txt (the base words, as `tavrin build-dic` was given them) and dic.txt, and stored as
// words.dat for the next load (dictionary/word_store_file.h). A folder without words.txt (made by
// other tools, or by an older build-dic) has no store: its words are then told apart by the
// dictionary table alone, as before.
//
// Ownership: the store is shared by whoever holds it. Thread safety: may be called from any
// thread; it needs nothing but the files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/pair_stamp.h"
#include "dictionary/word_store.h"

namespace tavrin {

// The name of the base words' texts in a folder.
inline constexpr const char* kBaseWordsName = "words.txt";

// The store of `dicDir` for images of stamp `pair` and the other inputs `inputs` (a hash of
// dic.txt's bytes, the frequencies and the program's version), with frequency total `total`; null
// without words.txt. A damaged words.dat, or a words.txt that cannot be read, is named in a line
// added to `warnings` (the store is then built from the texts, or there is none).
std::shared_ptr<const WordStore> loadFolderWordStore(const std::filesystem::path& dicDir,
                                                     const PairStamp& pair, uint64_t inputs,
                                                     uint64_t total,
                                                     std::vector<std::string>& warnings);

}  // namespace tavrin
