// words.dat, the word store of a dictionary folder (dictionary/word_store.h) stored beside its
// images: the double-array trie of the base words (the texts of words.txt) and of dic.txt, and
// their frequencies, as a load would build them from those texts. It is a derived file, never the
// only copy of anything: the texts are in words.txt and dic.txt, and a load that finds words.dat
// missing, made for other files or damaged builds the store from them and writes it anew
// (dictionary/derived_files.h: through a fresh temporary, and for a folder of the system into the
// user's cache folder). `tavrin build-dic` writes words.txt and, through the load it ends with,
// words.dat.
//
// A load uses it only when it was made for exactly the files in hand (the images' pair stamp and a
// hash of what else the store is made from: words.txt's size, dic.txt's bytes, the
// frequency total, this program's version) and when it is sound throughout: the file is exactly
// as long as its counts say, every count is bounded by the file's size, and the trie's every
// walk stays inside its cells (WordTrie::fromArrays), so that no lookup can read outside it.
//
// Layout (little-endian): a 64-byte header
//   offset  0: the mark "TVWS"; 4: uint32 version (2)
//   offset  8: the 16-byte pair stamp; 24: uint64 hash of the other inputs
//   offset 32: uint64 cell count; 40: uint64 word count; 48: uint64 frequency total;
//   offset 56: uint64 the longest word's length in code units
// then the code of each of the 65,536 code units (uint16), the cells (int32 base, check, word)
// and the words' frequencies (uint32), each array padded with zeros to a multiple of 8 bytes. The
// file is exactly that long.
//
// Ownership: none; the functions work on files. Thread safety: may be called from any thread;
// writers in other processes at the same time each publish a whole file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "dictionary/pair_stamp.h"
#include "dictionary/word_store.h"

namespace tavrin {

// What a stored word store must have been made for.
struct WordStoreIdentity {
  PairStamp pair;
  uint64_t inputs = 0;
};

struct WordStoreRead {
  std::optional<WordStore> store;  // when the file was used
  bool found = false;              // a file of this user's trust was there
  bool otherFiles = false;         // it was made for other files (stale, not damaged)
  std::string fault;               // "<file>: <what is wrong>" when it is damaged
};

// Reads `file` for `identity`; the store when it is sound and made for it. A damaged file gives
// its fault, naming the file; a missing file, one that may not be trusted (another user's) or one
// made for other files gives neither store nor fault.
WordStoreRead readWordStoreFile(const std::filesystem::path& file,
                                const WordStoreIdentity& identity);

// Writes the store's base (which must be plain: nothing added or removed) to `file` for
// `identity`, through a fresh temporary renamed into place. False when it cannot, with nothing
// left behind.
bool writeWordStoreFile(const WordStore& store, const std::filesystem::path& file,
                        const WordStoreIdentity& identity);

}  // namespace tavrin
