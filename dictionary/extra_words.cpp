#include "dictionary/extra_words.h"

#include <algorithm>
#include <bit>

namespace tavrin {

std::size_t ExtraWords::add(uint32_t bucket, int32_t key, uint32_t frequency) {
  if (const std::size_t at = find(bucket, key); at != kNone) return at;
  if ((entries_.size() + 1) * 2 > slots_.size()) {
    rehash(std::max<std::size_t>(64, slots_.size() * 2));
  }
  entries_.push_back({bucket, key, frequency});
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = slotOf(bucket, key, mask);
  while (slots_[s] != 0) s = (s + 1) & mask;
  slots_[s] = static_cast<uint32_t>(entries_.size());
  return entries_.size() - 1;
}

void ExtraWords::reserve(std::size_t count) {
  entries_.reserve(count);
  const std::size_t wanted = std::bit_ceil(std::max<std::size_t>(64, count * 2));
  if (wanted > slots_.size()) rehash(wanted);
}

void ExtraWords::rehash(std::size_t slotCount) {
  slots_.assign(slotCount, 0);
  const std::size_t mask = slotCount - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t s = slotOf(entries_[i].bucket, entries_[i].key, mask);
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<uint32_t>(i + 1);
  }
}

}  // namespace tavrin
