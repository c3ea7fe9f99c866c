// The words a dictionary holds beyond its chains: the words added at run time, and those of
// dic.txt that found every node of key.dat in use. Like the chains it keeps no word text, only the
// (bucket, key) pair that identifies a word, with the word's frequency; any number fit.
//
// The pairs lie in the order they were added, found through an open-addressing hash of their
// indices (linear probing, at most half full), so adding one and finding one both cost about one
// cache miss, and the entries can be walked in order to build the fast lookup.
//
// Ownership: a value type; each DictionaryTable holds its own (copies copy it).
// Thread safety: const members may be called by any number of threads; add() needs it to itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dictionary/page_memory.h"

namespace tavrin {

class ExtraWords {
 public:
  struct Entry {
    uint32_t bucket;
    int32_t key;
    uint32_t frequency;
  };

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Entry& operator[](std::size_t i) const { return entries_[i]; }
  Entry& operator[](std::size_t i) { return entries_[i]; }
  using Entries = std::vector<Entry, PageAllocator<Entry>>;
  const Entries& entries() const { return entries_; }

  // The index of the pair, or kNone.
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t find(uint32_t bucket, int32_t key) const {
    if (slots_.empty()) return kNone;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = slotOf(bucket, key, mask);; s = (s + 1) & mask) {
      const uint32_t at = slots_[s];
      if (at == 0) return kNone;
      const Entry& e = entries_[at - 1];
      if (e.bucket == bucket && e.key == key) return at - 1;
    }
  }

  // Adds the pair with the frequency when it is not there yet; returns its index either way (a
  // pair already there keeps its frequency), and in `added` whether it was new.
  std::size_t add(uint32_t bucket, int32_t key, uint32_t frequency, bool* added = nullptr);

  // Room for `count` entries in all without growing again.
  void reserve(std::size_t count);

  // Appends entries whose pairs are neither here nor among each other, as add() would one by one,
  // but places them in the hash in the order of their slots, so that a million of them cost a few
  // passes over memory rather than a cache miss each.
  void appendNew(const std::vector<Entry>& fresh) { appendNew(std::span(&fresh, 1)); }
  // appendNew for the pieces one after the other.
  void appendNew(std::span<const std::vector<Entry>> pieces);

 private:
  static std::size_t slotOf(uint32_t bucket, int32_t key, std::size_t mask) {
    const uint64_t h =
        ((uint64_t{bucket} << 32) | static_cast<uint32_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 32) & mask;
  }
  void rehash(std::size_t slotCount);
  // rehash() placing the entries in the order of their slots.
  void rehashInSlotOrder(std::size_t slotCount);

  Entries entries_;
  // index + 1 of an entry, 0 for an empty slot; a power of two
  std::vector<uint32_t, PageAllocator<uint32_t>> slots_;
};

}  // namespace tavrin
