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

// What a folder's store is made for, as the dictionary's load found it: the folder, the stamp of
// its images, the other inputs (a hash of dic.txt's bytes, the frequencies and the program's
// version) and the frequency total.
struct FolderWordStoreSource {
  std::filesystem::path dicDir;
  PairStamp pair;
  uint64_t inputs = 0;
  uint64_t total = 0;
};

// The store of `source.dicDir` for that load; null without words.txt. A damaged words.dat, or a
// words.txt that cannot be read, is named in a line added to `warnings` (the store is then built
// from the texts, or there is none).
std::shared_ptr<const WordStore> loadFolderWordStore(const FolderWordStoreSource& source,
                                                     std::vector<std::string>& warnings);

}  // namespace tavrin
