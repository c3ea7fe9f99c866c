// Reading and writing the dictionary folder: m.dat (the bucket heads), key.dat (the node count and
// the nodes), both byte images of DictionaryTable, and dic.txt, the user's word list inserted on
// top.
//
// Layout (all integers little-endian, signed 32-bit):
//   m.dat    offset 0: bucketHeads[1..900,000]                     3,600,000 bytes
//   key.dat  offset 0: keyNodeCount; offset 4: one unused byte;
//            offset 5: keyNodes[1..400,000], key then next         3,200,005 bytes
// Longer files load the same tables (what lies past the layout and its stamp is never read);
// shorter ones, any damage that would make a lookup crash or hang or leave a node in use off every
// chain, and images of two different builds side by side, are refused with a DictionaryError that
// names the file and the fault. The images are read into the table's own memory: once loaded, the
// table does not depend on the files (they may be rewritten, replaced or truncated). Only regular
// files are read, m.dat, key.dat and dic.txt alike: a FIFO or a device in their place is refused,
// and opening one never blocks (dictionary/regular_file.h).
//
// dic.txt: one word per line, optionally followed by its frequency and a tag (`word [frequency]
// [tag]`, jieba's format; see dictionary/word_list.h); lines end at CR LF, a lone CR or a lone LF.
// UTF-8 when the file opens with the UTF-8 byte order mark or is valid UTF-8 throughout, else GBK.
// Lines that are not valid in that encoding are skipped with a warning naming the line; lines of
// several fields that are not `word frequency [tag]` are added whole, as one word, with a warning
// naming the line. dic.txt is the user's own extension list, so a folder without one
// still loads (the base words alone) and says so in a warning; a dic.txt that exists but cannot be
// read is an error.
//
// Ownership: the caller owns the table; these functions fill or read it.
// Thread safety: loading needs the table to itself; writing only reads it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dictionary/folder_word_store.h"
#include "dictionary/frequency_file.h"
#include "dictionary/table.h"
#include "tavrin/errors.h"

namespace tavrin {

inline constexpr std::size_t kBucketFileSize = 3600000;
inline constexpr std::size_t kKeyFileSize = 3200005;

struct LoadReport {
  int32_t baseNodeCount = 0;        // keyNodeCount as read from key.dat
  uint32_t listWordsAdded = 0;      // dic.txt lines that became new words
  uint32_t listWordsBeside = 0;     // of those, the words that found every node in use and went
                                    // beside the chains (DictionaryTable::extraWords)
  uint32_t listLinesSkipped = 0;    // dic.txt lines not valid in the file's encoding
  uint32_t listLinesMalformed = 0;  // dic.txt lines of several fields, not `word freq [tag]`
  bool listFound = true;            // false when the folder has no dic.txt
  FrequencyLoad frequencies = FrequencyLoad::kMissing;  // what became of freq.dat
  std::vector<std::string> warnings;  // one line each, ready to show (no dic.txt, skipped or
                                      // malformed lines)
  // What the folder's word store is made for (dictionary/folder_word_store.h); the load itself
  // neither reads nor builds the store.
  FolderWordStoreSource wordStore;
};

// Loads dicDir/m.dat, dicDir/key.dat, dicDir/freq.dat when there is one (dictionary/
// frequency_file.h) and then every line of dicDir/dic.txt under wordTag into the table (every entry
// is overwritten, so the table need not be fresh): into the chains while nodes are left, then
// beside them, so that a list of any length is loaded whole. Last it reads the fast lookup from
// dicDir/lookup.dat when that was made for these files, else builds it and stores it there for the
// next load when the folder can be written (dictionary/lookup_file.h); and notes what the word
// store is to be made for (dictionary/folder_word_store.h), without making it. With
// frequencies, a word that dic.txt adds gets its own frequency or kDefaultWordFrequency, and a line
// with a frequency for a word already there sets that word's; each adds to the total. Throws
// DictionaryError on a missing folder, a missing or unreadable m.dat or key.dat, a short image,
// damaged contents or an unreadable dic.txt; the message starts with the path as built from dicDir.
// The table is then left half-made and should not be used.
LoadReport loadDictionary(DictionaryTable& table, const std::filesystem::path& dicDir);

// The steps of writeDictionaryImages, after each of which it calls its hook.
enum class PublishStep {
  kImagesWritten,     // both images written in full under pending names and synced; the old pair
                      // is still in force
  kKeyFilePublished,  // key.dat renamed into place: the new pair is in force, its m.dat still
                      // under the pending name m.dat.tmp, where loads find it
  kPublished,         // m.dat renamed into place too and the folder synced
};
// Tests throw from it to fail between the steps.
using PublishHook = std::function<void(PublishStep)>;

// Writes dicDir/m.dat and dicDir/key.dat so that loading them gives back the same tables (the
// unused byte of key.dat is 0), each followed by the pair's stamp (dictionary/pair_stamp.h).
// Creates dicDir when missing. The pair is replaced as one: a load, during the write or after a
// failure or a kill at any point of it, gets either the old pair or the new pair, never one image
// of each. Throws DictionaryError when a file cannot be written.
void writeDictionaryImages(const DictionaryTable& table, const std::filesystem::path& dicDir,
                           const PublishHook& afterStep = {});

}  // namespace tavrin
