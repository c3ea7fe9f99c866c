#include "dictionary/table.h"

#include "dictionary/hash.h"

namespace tavrin {

std::u16string_view trimSpaces(std::u16string_view ss) {
  const auto first = ss.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = ss.find_last_not_of(u' ');
  return ss.substr(first, last - first + 1);
}

DictionaryTable::DictionaryTable()
    : bucketHeads(kBucketCount + 1, 0), keyNodes(kKeyNodeCapacity + 1, KeyNode{0, 0}) {}

uint8_t DictionaryTable::hm(std::u16string_view ss, uint8_t i) {
  const std::u16string_view t = trimSpaces(ss);
  if (t.empty()) return kInsertAdded;
  const uint32_t b = hashSlot(m2c(t), kBucketCount);
  const int32_t k = m2d(t) + i;

  int32_t node = bucketHeads[b];
  if (node > 0) {
    while (keyNodes[node].next > 0) {
      if (keyNodes[node].key == k) return kInsertPresent;
      node = keyNodes[node].next;
    }
    if (keyNodes[node].key == k) return kInsertPresent;
  }
  if (keyNodeCount >= kKeyNodeCapacity) return kInsertNoRoom;

  const int32_t n = ++keyNodeCount;
  // A valid table holds zeros above the count; writing next anyway keeps a stale value from a
  // damaged file out of the new chain end.
  keyNodes[n] = KeyNode{k, 0};
  if (node > 0) {
    keyNodes[node].next = n;
  } else {
    bucketHeads[b] = n;
  }
  return kInsertAdded;
}

uint8_t DictionaryTable::hmx(std::u16string_view ss, uint8_t i) const {
  const std::u16string_view t = trimSpaces(ss);
  if (t.empty()) return 0;
  const uint32_t b = hashSlot(m2c(t), kBucketCount);
  const int32_t k = m2d(t) + i;
  for (int32_t node = bucketHeads[b]; node > 0; node = keyNodes[node].next) {
    if (keyNodes[node].key == k) return 1;
  }
  return 0;
}

}  // namespace tavrin
