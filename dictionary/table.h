// The dictionary table: a fixed hash table that keeps no word text, only a 32-bit key per word
// (fingerprint plus tag), chained in the bucket that the bucket hash selects. A lookup therefore
// also accepts a text it never stored when that text shares bucket and key with a stored one.
//
// Ownership: one table per loaded dictionary; it never grows. The arrays are public because the
// dictionary files are byte images of them (see dictionary/files.h).
// Thread safety: once loaded, any number of threads may call hmx() at the same time; hm() needs the
// table to itself (it is called only while loading or building a dictionary).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin {

inline constexpr int32_t kBucketCount = 900000;      // buckets of m.dat, chosen by m2c mod this
inline constexpr int32_t kKeyNodeCapacity = 400000;  // nodes of key.dat: the most words it holds

// The tag under which every dictionary word is inserted and looked up.
inline constexpr uint8_t wordTag = 3;

// Answers of hm().
inline constexpr uint8_t kInsertAdded = 0;    // added, or the text was blank
inline constexpr uint8_t kInsertPresent = 1;  // an equal key is already in the bucket
inline constexpr uint8_t kInsertNoRoom = 2;   // the node table is full; nothing changed

struct KeyNode {
  int32_t key;   // m2d of the trimmed word plus its tag
  int32_t next;  // next node of the same bucket; 0 or less ends the chain
};
static_assert(sizeof(KeyNode) == 8, "key.dat stores nodes as two packed 32-bit fields");

// The text without leading and trailing U+0020 (other white space stays).
std::u16string_view trimSpaces(std::u16string_view ss);

class DictionaryTable {
 public:
  DictionaryTable();

  // Inserts the text, trimmed of spaces, under tag i. Returns kInsertPresent when an equal key is
  // already in its bucket, kInsertAdded when the key was added (or the text is blank),
  // kInsertNoRoom when all kKeyNodeCapacity nodes are in use.
  uint8_t hm(std::u16string_view ss, uint8_t i);

  // 1 when the trimmed text's key (under tag i) is in its bucket, else 0 (also for a blank text).
  // Needs chains that end, which the loader checks for tables read from files.
  uint8_t hmx(std::u16string_view ss, uint8_t i) const;

  // 1-based like the file layout: bucketHeads[1..kBucketCount], keyNodes[1..kKeyNodeCapacity];
  // element 0 of each is unused and stays zero.
  std::vector<int32_t> bucketHeads;
  std::vector<KeyNode> keyNodes;
  int32_t keyNodeCount = 0;
};

}  // namespace tavrin
