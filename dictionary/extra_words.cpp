#include "dictionary/extra_words.h"

#include <algorithm>
#include <bit>

#include "dictionary/radix_sort.h"

namespace tavrin {

std::size_t ExtraWords::add(uint32_t bucket, int32_t key, uint32_t frequency, bool* added) {
  if ((entries_.size() + 1) * 2 > slots_.size()) {
    rehash(std::max<std::size_t>(64, slots_.size() * 2));
  }
  // One walk of the probe sequence: the pair's own slot, or the empty one it goes into.
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = slotOf(bucket, key, mask);
  for (; slots_[s] != 0; s = (s + 1) & mask) {
    const Entry& e = entries_[slots_[s] - 1];
    if (e.bucket == bucket && e.key == key) {
      if (added != nullptr) *added = false;
      return slots_[s] - 1;
    }
  }
  entries_.push_back({bucket, key, frequency});
  slots_[s] = static_cast<uint32_t>(entries_.size());
  if (added != nullptr) *added = true;
  return entries_.size() - 1;
}

void ExtraWords::reserve(std::size_t count) {
  entries_.reserve(count);
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(64, count * 2));
  if (wanted > slots_.size()) rehash(wanted);
}

void ExtraWords::rehash(std::size_t slotCount) {
  std::vector<uint32_t, PageAllocator<uint32_t>> fresh(slotCount);  // fresh pages are zero
  slots_.swap(fresh);
  const std::size_t mask = slotCount - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t s = slotOf(entries_[i].bucket, entries_[i].key, mask);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<uint32_t>(i + 1);
  }
}

void ExtraWords::appendNew(std::span<const std::vector<Entry>> pieces) {
  std::size_t count = entries_.size();
  for (const std::vector<Entry>& piece : pieces) count += piece.size();
  entries_.reserve(count);
  for (const std::vector<Entry>& piece : pieces) {
    entries_.insert(entries_.end(), piece.begin(), piece.end());
  }
  rehashInSlotOrder(std::bit_ceil(std::max<std::size_t>(64, (entries_.size() + 1) * 2)));
}

void ExtraWords::rehashInSlotOrder(std::size_t slotCount) {
  std::vector<uint32_t, PageAllocator<uint32_t>> fresh(slotCount);  // fresh pages are zero
  slots_.swap(fresh);
  const std::size_t mask = slotCount - 1;
  // (home slot, index + 1), sorted by home slot.
  std::vector<uint64_t> order(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    order[i] = (uint64_t{slotOf(entries_[i].bucket, entries_[i].key, mask)} << 32) | (i + 1);
  }
  radixSortBy(order, static_cast<unsigned>(std::bit_width(mask)),
              [](uint64_t v) { return static_cast<uint32_t>(v >> 32); });
  // In home order each entry goes to the first slot at or after its home and after the one placed
  // before it: every slot between its home and its place is taken, as linear probing needs. Those
  // pushed past the last slot wrap round to the start, placed by probing as add() does.
  std::size_t next = 0;
  std::size_t wrapped = 0;
  for (const uint64_t v : order) {
    const std::size_t at = std::max<std::size_t>(v >> 32, next);
    if (at > mask) {
      order[wrapped++] = v;
      continue;
    }
    slots_[at] = static_cast<uint32_t>(v);
    next = at + 1;
  }
  for (std::size_t w = 0; w < wrapped; ++w) {
    std::size_t s = static_cast<std::size_t>(order[w] >> 32);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<uint32_t>(order[w]);
  }
}

}  // namespace tavrin
