// lookup.dat, the fast lookup of a dictionary folder stored beside its images: the lookup filter,
// the packed keys with their value numbers and the numbers of the single characters' weights
// (dictionary/lookup_filter.h, packed_keys.h, word_weights.h), as the load would build them from
// m.dat, key.dat, freq.dat and dic.txt. Building them costs some 65 million instructions, most of
// a one-line run's time; reading them is a copy of 3.5 MB.
//
// It is a cache, never the only copy of anything: a load uses it only when it was made for exactly
// the files in hand (the pair stamp of m.dat/key.dat, a checksum of the images as read, a hash of
// freq.dat's frequencies and of dic.txt's bytes, and this program's version: LookupIdentity) and
// when every count and offset in it is sound, so that no lookup can read outside its arrays.
// Otherwise the load builds the fast lookup as before and writes the file anew for the next one,
// into the folder, or into the user's cache folder for a folder that belongs to the system
// (dictionary/derived_files.h). The weights
// themselves are not stored: the frequency behind each value number is, and a load makes the
// weights from it with the same arithmetic as a build, so that the stored and the built lookups tie
// exactly alike.
//
// Layout (little-endian): a 96-byte header
//   offset  0: the mark "TVLK"; 4: uint32 version (1)
//   offset  8: the 16-byte pair stamp; 24: uint64 hash of the other inputs
//   offset 32: uint32 log2 of the filter's bits; 36: uint32 log2 of the buckets in a group
//   offset 40: uint64 counts of: filter words, group starts, entries, 16-bit numbers, 32-bit
//              numbers, value frequencies, character numbers
// then those seven arrays in that order (64-bit filter words, then 32-bit or 16-bit elements),
// each padded with zeros to a multiple of 8 bytes. The file is exactly that long.
//
// Ownership: the caller owns the table. Thread safety: reading needs the table to itself; writing
// only reads it, and writers in other processes at the same time each publish a whole file.
#pragma once

#include <cstdint>
#include <filesystem>

#include "dictionary/pair_stamp.h"
#include "dictionary/table.h"

namespace tavrin {

// What a stored fast lookup must have been made for.
struct LookupIdentity {
  PairStamp pair;  // of the images loaded; a pair without a stamp is never cached
  uint64_t inputs =
      0;  // the images' checksum, freq.dat's frequencies, dic.txt's bytes, the version
};

class LookupImage {
 public:
  // Sets the table's fast lookup from `file` (a lookup.dat) when the file was made for `identity`,
  // is sound and may be trusted (its owner is this user, root or the owner of its folder:
  // dictionary/derived_files.h); true then. False, changing nothing, when there is no such file
  // or it is of another identity or owner, damaged or unreadable (it is only a cache: the caller
  // builds the lookup instead). The table's weights must be built first. What the load allocates
  // is bounded by the table's own lookup, whatever the file's size.
  static bool load(DictionaryTable& table, const std::filesystem::path& file,
                   const LookupIdentity& identity);

  // Writes the table's fast lookup (which must be built) to `file` for `identity`: to a fresh
  // temporary name beside it first (never a link or a file already there), synced, then renamed
  // over the old one; stale temporaries of killed writers go first. False when it cannot (a
  // folder not writable, a full disk), with nothing left behind.
  static bool write(const DictionaryTable& table, const std::filesystem::path& file,
                    const LookupIdentity& identity);
};

}  // namespace tavrin
