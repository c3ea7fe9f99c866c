// The dictionary table: a fixed hash table that keeps no word text, only a 32-bit key per word
// (fingerprint plus tag), chained in the bucket that the bucket hash selects. A lookup therefore
// also accepts a text it never stored when that text shares bucket and key with a stored one.
//
// Words beyond the chains (those added at run time, and those of dic.txt once every node is in use)
// are kept beside them as pairs with their frequencies (extraWords); words removed at run time are
// marked, not unlinked, so a table made from another by adding or removing words shares the other's
// arrays (dictionary/table_array.h) and differs only in what lies beside them.
//
// Ownership: one table per dictionary; copies share the arrays until one writes them. The arrays
// are public because the dictionary files are byte images of them (see dictionary/files.h).
// Thread safety: once made, any number of threads may call the const members at the same time;
// the others need the table to itself (they are called only while a dictionary is being made).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "dictionary/char_model.h"
#include "dictionary/extra_words.h"
#include "dictionary/lookup_filter.h"
#include "dictionary/packed_keys.h"
#include "dictionary/table_array.h"
#include "dictionary/word_weights.h"

namespace tavrin {

class LookupImage;

inline constexpr int32_t kBucketCount = 900000;      // buckets of m.dat, chosen by m2c mod this
inline constexpr int32_t kKeyNodeCapacity = 400000;  // nodes of key.dat: the most words it holds

// The tag under which every dictionary word is inserted and looked up.
inline constexpr uint8_t wordTag = 3;

// The frequency given to a word that comes without one (a line of only a word, in the list of
// build-dic or in dic.txt, or a word added at run time): that of a common word, about the 1,500th
// most frequent of the base list, so that a user's word is mostly a piece of its own rather than
// cut into its parts.
inline constexpr uint32_t kDefaultWordFrequency = 10000;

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
  // kInsertNoRoom when all kKeyNodeCapacity nodes are in use. Drops the fast lookup. Looks at the
  // chains only: the words beside them are not asked.
  uint8_t hm(std::u16string_view ss, uint8_t i);

  // 1 when the trimmed text's key (under tag i) is in its bucket, or beside the chains, and not
  // removed; else 0 (also for a blank text). Needs chains that end, which the loader checks for
  // tables read from files.
  uint8_t hmx(std::u16string_view ss, uint8_t i) const;
  // The id of the word that holds the trimmed text's key under tag i, as hmx finds it (a node, or
  // kFirstExtraId and up for an extra word); 0 when none does.
  int32_t findNode(std::u16string_view ss, uint8_t i) const;

  // Ids of words, as findNode() gives them: nodes 1..kKeyNodeCapacity, then the extra words from
  // kFirstExtraId on, in the order added.
  static constexpr int32_t kFirstExtraId = kKeyNodeCapacity + 1;

  // Adds the text, normalised and trimmed, as a word at run time: a word already there (on a chain
  // or beside them) is found again if it was removed and takes `frequency` when one is given; a new
  // one goes beside the chains with `frequency` or kDefaultWordFrequency. The total changes by the
  // difference, as jieba's add_word does. A blank text changes nothing. Drops the fast lookup.
  void addWord(std::u16string_view word, std::optional<uint32_t> frequency);

  // A word as the table tells it apart: its bucket and its key under wordTag.
  struct WordPair {
    uint32_t bucket;
    int32_t key;
  };
  // The pair of a text that trimSpaces has left as it is and that is not blank.
  static WordPair pairOf(std::u16string_view trimmed);
  // addWord for the word of this pair.
  void addPair(WordPair pair, std::optional<uint32_t> frequency);
  // hm and findNode for the pair of a text (that of pairOf for wordTag, or any other tag's).
  uint8_t insertPair(WordPair pair);
  int32_t findPair(WordPair pair) const;
  // A word of a list to add: its pair, and the frequency the list gives it, if any.
  struct ListedPair {
    WordPair pair;
    std::optional<uint32_t> frequency;
  };
  // addPair for each, in order, with the same outcome (a word listed twice keeps the last frequency
  // given), but in the order of the buckets: the chains' heads are read in order and the new words
  // go beside the chains together, so a list of a million words costs a few passes over memory
  // instead of a cache miss or two per word. Takes the vector to sort it.
  void addPairs(std::vector<ListedPair> pairs);
  // addPairs for the pieces one after the other (a list read in pieces), on up to `tasks` threads:
  // the buckets are cut into that many ranges, each sorted and settled on a thread of its own
  // (one range while any word is marked removed). The outcome is the same whatever `tasks`.
  void addPairs(std::vector<std::vector<ListedPair>> pieces, std::size_t tasks);
  // The words of dic.txt that come once every node is in use, added together, in the order of the
  // buckets, with the outcome that adding them and dic.txt's frequencies one by one in the list's
  // order would give: a new word goes beside the chains with the first frequency given
  // (kDefaultWordFrequency without), and each frequency given again replaces the word's and is
  // added to the total, the word on a chain or beside them (as jieba reads its dictionary); a table
  // without frequencies takes the words only. Returns how many words were new. Nothing may be
  // marked removed.
  std::size_t addListPairs(std::vector<ListedPair> pairs);
  // Removes the word when it is there; its frequency leaves the total. Drops the fast lookup.
  void removeWord(std::u16string_view word);

  // The frequency of the word with this id; 0 without frequencies.
  uint32_t frequencyOf(int32_t id) const;
  // Whether the table has frequencies (freq.dat was loaded, or they were set up by hand).
  bool hasFrequencies() const {
    return frequencies.size() == static_cast<std::size_t>(keyNodeCount) + 1;
  }

  // The fast lookup of the word matcher: the lookup filter and the packed keys over the words the
  // table holds (see dictionary/lookup_filter.h and dictionary/packed_keys.h), with the path
  // weights beside them when the table has frequencies. The loader builds it last; after any other
  // change (hm, addWord, removeWord, or a write to the arrays) it is empty until
  // buildFastLookup() is called again, and the word matcher must not be asked before.
  void buildFastLookup();
  // Empties the fast lookup, and forgets the one from before the last changes, for a caller about
  // to write the arrays.
  void forgetFastLookup();
  // Copies of a table share its fast lookup until one of them changes.
  bool fastLookupReady() const { return !fast_->filter.empty(); }
  const LookupFilter& lookupFilter() const { return fast_->filter; }
  const PackedKeys& packedKeys() const { return fast_->packed; }
  // With the packed keys, when they carry weights: those of single characters.
  const CharacterWeights& characterWeights() const { return fast_->characters; }

  // 1-based like the file layout: bucketHeads[1..kBucketCount], keyNodes[1..kKeyNodeCapacity];
  // element 0 of each is unused and stays zero.
  TableArray<int32_t> bucketHeads;
  TableArray<KeyNode> keyNodes;
  int32_t keyNodeCount = 0;

  // How often each word occurs, by node (element 0 unused): from freq.dat, then dic.txt. Empty when
  // the dictionary has no frequencies; then the pieces of tokens are cut by longest match.
  // Elements are not zeroed when it grows: every one is written before it is read.
  std::vector<uint32_t, PageAllocator<uint32_t>> frequencies;
  uint64_t frequencyTotal = 0;  // the sum that turns a frequency into a probability
  // The path weights made from the frequencies (dictionary/word_weights.h); rebuilt with
  // weights.build(*this) after any change of the frequencies.
  WordWeights weights;
  // The character model of the folder's chars.dat (dictionary/char_model_file.h), which tokens use
  // on stretches of single characters; null when the folder has none. Shared by copies.
  std::shared_ptr<const CharacterModel> charModel;

  // The words beside the chains; their frequencies are in their entries.
  ExtraWords extraWords;
  // Nodes removed at run time (by node; empty while none was). Removed extra words have bucket 0,
  // which no text has.
  std::vector<bool> removedNodes;

 private:
  friend class LookupImage;  // stores the fast lookup and sets it from a file (lookup_file.h)
  // Empties the fast lookup, keeping it as before_ while the chains stay as they are.
  void dropFastLookup();
  bool removedNode(int32_t node) const {
    return static_cast<std::size_t>(node) < removedNodes.size() && removedNodes[node];
  }

  struct FastLookup {
    LookupFilter filter;
    PackedKeys packed;
    CharacterWeights characters;
    // With weights: the frequency behind each of the packed keys' value numbers.
    std::vector<uint32_t> valueFrequencies;
  };
  static const std::shared_ptr<const FastLookup>& noFastLookup();
  std::shared_ptr<const FastLookup> fast_ = noFastLookup();
  // The fast lookup from before the changes since it was built, while the chains have not changed
  // (addWord and removeWord keep it, hm drops it): its filter still holds every word of the chains
  // that is not removed, so addWord asks it before it walks a chain, and most new words, which it
  // does not hold, need no read of the chains.
  std::shared_ptr<const FastLookup> before_;
};

}  // namespace tavrin
