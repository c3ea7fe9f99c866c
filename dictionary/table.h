// The dictionary table: a fixed hash table that keeps no word text, only a 32-bit key per word
// (fingerprint plus tag), chained in the bucket that the bucket hash selects. A lookup therefore
// also accepts a text it never stored when that text shares bucket and key with a stored one.
//
// Ownership: one table per loaded dictionary; it never grows. The arrays are public because the
// dictionary files are byte images of them (see dictionary/files.h).
// Thread safety: once loaded, any number of threads may call hmx() at the same time; hm() needs the
// table to itself (it is called only while loading or building a dictionary).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "dictionary/char_model.h"
#include "dictionary/lookup_filter.h"
#include "dictionary/packed_keys.h"
#include "dictionary/table_array.h"
#include "dictionary/word_weights.h"

namespace tavrin {

inline constexpr int32_t kBucketCount = 900000;      // buckets of m.dat, chosen by m2c mod this
inline constexpr int32_t kKeyNodeCapacity = 400000;  // nodes of key.dat: the most words it holds

// The tag under which every dictionary word is inserted and looked up.
inline constexpr uint8_t wordTag = 3;

// Answers of hm().
inline constexpr uint8_t kInsertAdded = 0;    // added, or the text was blank
inline constexpr uint8_t kInsertPresent = 1;  // an equal key is already in the bucket
inline constexpr uint8_t kInsertNoRoom = 2;   // the node table is full; nothing changed

// Packed (alignment 1) because key.dat holds its nodes from byte offset 5, as the byte image of the
// node array; x86 and ARMv8 read unaligned fields at full speed.
struct __attribute__((packed)) KeyNode {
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
  // The node that holds the trimmed text's key under tag i, as hmx finds it; 0 when none does.
  int32_t findNode(std::u16string_view ss, uint8_t i) const;

  // The fast lookup of the word matcher: the lookup filter and the packed keys over the entries the
  // chains hold (see dictionary/lookup_filter.h and dictionary/packed_keys.h).
  //
  // buildFastLookup() builds it now. wantFastLookup() has it built on first use instead, by the
  // first thread that asks (the others are told it is not ready yet and use the chains until it
  // is), so that a command that only asks hmx, like
  // `tavrin lookup`, does not pay for it; the loader calls it last. hm() drops a built one (and a
  // wanted one is built anew on the next use); any other change of the arrays below must be
  // followed by buildFastLookup() again.
  void buildFastLookup();
  void wantFastLookup();
  // True when the fast lookup is there (building it now if it is wanted and no other thread is
  // building it); false while another thread builds it, and for a table that never asked for one,
  // such as one made with hm alone.
  bool fastLookupReady() const {
    const int state = fastState_.load(std::memory_order_acquire);
    return state == kFastBuilt || (state == kFastWanted && buildWantedFastLookup());
  }
  // Empty until the fast lookup is built; then they describe the current entries.
  const LookupFilter& lookupFilter() const { return filter_; }
  const PackedKeys& packedKeys() const { return packed_; }
  // With the packed keys, when they carry weights: those of single characters.
  const CharacterWeights& characterWeights() const { return characters_; }

  DictionaryTable(const DictionaryTable& other);
  DictionaryTable& operator=(const DictionaryTable& other);

  // 1-based like the file layout: bucketHeads[1..kBucketCount], keyNodes[1..kKeyNodeCapacity];
  // element 0 of each is unused and stays zero.
  TableArray<int32_t> bucketHeads;
  TableArray<KeyNode> keyNodes;
  int32_t keyNodeCount = 0;

  // How often each word occurs, by node (element 0 unused): from freq.dat, then dic.txt. Empty when
  // the dictionary has no frequencies; then the pieces of tokens are cut by longest match.
  std::vector<uint32_t> frequencies;
  uint64_t frequencyTotal = 0;  // the sum that turns a frequency into a probability
  // The path weights made from the frequencies (dictionary/word_weights.h); rebuilt with
  // weights.build(*this) after any change of the frequencies.
  WordWeights weights;
  // The character model of the folder's chars.dat (dictionary/char_model_file.h), which tokens use
  // on stretches of single characters; null when the folder has none. Shared by copies.
  std::shared_ptr<const CharacterModel> charModel;

 private:
  static constexpr int kFastNone = 0, kFastWanted = 1, kFastBuilt = 2;
  bool buildWantedFastLookup() const;
  void buildFastLookupNow();

  // Built on first use from const methods, under the mutex; fastState_ says what is there.
  mutable LookupFilter filter_;
  mutable PackedKeys packed_;
  mutable CharacterWeights characters_;
  mutable std::atomic<int> fastState_{kFastNone};
  mutable std::mutex fastMutex_;
};

}  // namespace tavrin
