// freq.dat, the word frequencies of a dictionary folder, beside m.dat and key.dat: how often each
// word of the base list occurs, by the node that holds it (the table keeps no word text, so the
// node is the word's name). tavrin build-dic writes it from the frequencies of its word list; the
// loader reads it with the pair, and dic.txt then adds the frequencies of the user's words. The
// frequencies choose the pieces of tokens (the most probable path through a Han run); the classic
// items never read them.
//
// Layout (little-endian):
//   offset  0: the mark "TVFQ"
//   offset  4: uint32 version (1)
//   offset  8: uint32 node count, equal to key.dat's
//   offset 12: uint32 0 (reserved)
//   offset 16: uint64 total, the sum of the frequencies of all lines of the word list
//   offset 24: the 16-byte stamp of the m.dat/key.dat pair it was made with (dictionary/
//              pair_stamp.h)
//   offset 40: uint32 frequency of node 1, 2, ... up to the node count
// so the file is 40 + 4 * count bytes, and exactly that long.
//
// Ownership: the caller owns the table; these functions fill or read its frequencies.
// Thread safety: loading needs the table to itself; writing only reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "dictionary/pair_stamp.h"
#include "dictionary/table.h"

namespace tavrin {

inline constexpr std::size_t kFrequencyHeaderSize = 40;
inline constexpr uint32_t kFrequencyFileVersion = 1;

enum class FrequencyLoad {
  kLoaded,      // table.frequencies holds the file's frequencies
  kMissing,     // no freq.dat: table.frequencies is empty
  kOtherBuild,  // freq.dat was made with another m.dat/key.dat pair; not used (empty)
};

// Reads dicDir/freq.dat into table.frequencies and table.frequencyTotal, for the pair loaded into
// the table, whose stamp (as read from key.dat) is `pairStamp`. Throws DictionaryError, naming the
// file, when it is not a regular file, cannot be read, or is damaged: a wrong mark or version, or a
// size or node count that does not fit the pair.
FrequencyLoad loadFrequencyFile(DictionaryTable& table, const std::filesystem::path& dicDir,
                                const PairStamp& pairStamp);

// Writes dicDir/freq.dat from table.frequencies (which must hold keyNodeCount + 1 entries), under
// a pending name first, then renamed into place. Throws DictionaryError when it cannot be written.
void writeFrequencyFile(const DictionaryTable& table, const std::filesystem::path& dicDir);

}  // namespace tavrin
