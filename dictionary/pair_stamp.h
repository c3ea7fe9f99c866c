// The stamp that ties the two byte images of one dictionary build together. writeDictionaryImages
// appends the same 16 bytes to m.dat and to key.dat, after their layouts (where the loader ignores
// bytes): a mark, then a hash of both layouts. Two images whose stamps differ, or of which only one
// has a stamp, come from different builds, even when their chains happen to look sound together.
// Images without a stamp (written by other tools) are still accepted, on their chains alone.
//
// Ownership: plain values. Thread safety: the functions share no state.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>

#include "dictionary/table.h"

namespace tavrin {

inline constexpr std::size_t kPairStampSize = 16;

struct PairStamp {
  std::array<unsigned char, kPairStampSize> bytes{};  // as stored: the mark, then the hash

  // True when the bytes open with the mark (an all-zero stamp is absent).
  bool present() const;
  friend bool operator==(const PairStamp&, const PairStamp&) = default;
};

// The stamp of the images that writeDictionaryImages writes for `table`: equal tables get equal
// stamps, so rebuilding the same word list gives byte-identical files.
PairStamp makePairStamp(const DictionaryTable& table);

// The stamp stored right after the first `layoutSize` bytes of `file`; absent when the file cannot
// be read, ends before a whole stamp, or holds no mark there.
PairStamp readPairStamp(const std::filesystem::path& file, std::size_t layoutSize);

}  // namespace tavrin
