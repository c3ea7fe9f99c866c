#include "dictionary/table.h"

#include <algorithm>
#include <vector>

#include "dictionary/hash.h"

namespace tavrin {

std::u16string_view trimSpaces(std::u16string_view ss) {
  const auto first = ss.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = ss.find_last_not_of(u' ');
  return ss.substr(first, last - first + 1);
}

DictionaryTable::DictionaryTable()
    : bucketHeads(kBucketCount + 1), keyNodes(kKeyNodeCapacity + 1) {}

uint8_t DictionaryTable::hm(std::u16string_view ss, uint8_t i) {
  if (fastState_.load(std::memory_order_relaxed) == kFastBuilt) {
    filter_.clear();
    packed_.clear();
    characters_.clear();
    fastState_.store(kFastWanted, std::memory_order_relaxed);
  }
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
  return findNode(ss, i) > 0 ? 1 : 0;
}

int32_t DictionaryTable::findNode(std::u16string_view ss, uint8_t i) const {
  const std::u16string_view t = trimSpaces(ss);
  if (t.empty()) return 0;
  const uint32_t b = hashSlot(m2c(t), kBucketCount);
  const int32_t k = m2d(t) + i;
  for (int32_t node = bucketHeads[b]; node > 0; node = keyNodes[node].next) {
    if (keyNodes[node].key == k) return node;
  }
  return 0;
}

DictionaryTable::DictionaryTable(const DictionaryTable& other)
    : bucketHeads(other.bucketHeads),
      keyNodes(other.keyNodes),
      keyNodeCount(other.keyNodeCount),
      frequencies(other.frequencies),
      frequencyTotal(other.frequencyTotal),
      weights(other.weights),
      charModel(other.charModel),
      filter_(other.filter_),
      packed_(other.packed_),
      characters_(other.characters_),
      fastState_(other.fastState_.load()) {}

DictionaryTable& DictionaryTable::operator=(const DictionaryTable& other) {
  if (this != &other) {
    bucketHeads = other.bucketHeads;
    keyNodes = other.keyNodes;
    keyNodeCount = other.keyNodeCount;
    frequencies = other.frequencies;
    frequencyTotal = other.frequencyTotal;
    weights = other.weights;
    charModel = other.charModel;
    filter_ = other.filter_;
    packed_ = other.packed_;
    characters_ = other.characters_;
    fastState_.store(other.fastState_.load());
  }
  return *this;
}

void DictionaryTable::buildFastLookup() {
  buildFastLookupNow();
  fastState_.store(kFastBuilt, std::memory_order_release);
}

void DictionaryTable::wantFastLookup() {
  if (fastState_.load(std::memory_order_relaxed) == kFastNone) {
    fastState_.store(kFastWanted, std::memory_order_relaxed);
  }
}

bool DictionaryTable::buildWantedFastLookup() const {
  // While one thread builds, the others go on through the chains (same answers, slower) rather
  // than wait: with many threads, waiting would idle all but one of them for the whole build.
  const std::unique_lock<std::mutex> lock(fastMutex_, std::try_to_lock);
  if (!lock.owns_lock()) return false;
  if (fastState_.load(std::memory_order_relaxed) != kFastBuilt) {
    // Const only to its callers: the entries stay as they are, the structures beside them are made.
    const_cast<DictionaryTable*>(this)->buildFastLookupNow();
    fastState_.store(kFastBuilt, std::memory_order_release);
  }
  return true;
}

void DictionaryTable::buildFastLookupNow() {
  // Exactly the entries hmx can reach: the nodes on the chain of some bucket, each with that
  // bucket. Walking the chains would read the nodes out of order; instead each head hands its
  // bucket to its node, and one pass in node order hands it down the chain, which works because hm
  // only ever links a node to a later one. A table whose links also point back (a file may hold
  // one) is walked chain by chain. The chains must end, which the loader has checked and hm keeps.
  const int32_t count = keyNodeCount;
  std::vector<uint32_t> bucketOf(static_cast<std::size_t>(count) + 1, 0);  // 0: on no chain
  // Heads of 0 or less and (in a damaged table) beyond the count all land in slot 0; written
  // without a branch, since which buckets are empty is not predictable.
  const auto lastNode = static_cast<uint32_t>(count);
  for (int32_t b = 1; b <= kBucketCount; ++b) {
    const auto head = static_cast<uint32_t>(bucketHeads[b]);
    bucketOf[head <= lastNode ? head : 0] = static_cast<uint32_t>(b);
  }
  bucketOf[0] = 0;
  bool forward = true;
  for (int32_t n = 1; n <= count; ++n) {
    const int32_t next = keyNodes[n].next;
    if (next <= 0) continue;
    if (next <= n || next > count) {
      forward = false;
      break;
    }
    bucketOf[next] = bucketOf[n];
  }
  if (!forward) {
    std::fill(bucketOf.begin(), bucketOf.end(), 0);
    for (int32_t b = 1; b <= kBucketCount; ++b) {
      for (int32_t node = bucketHeads[b]; node > 0; node = keyNodes[node].next) {
        bucketOf[node] = static_cast<uint32_t>(b);
      }
    }
  }

  filter_.reset();
  for (int32_t n = 1; n <= count; ++n) {
    if (bucketOf[n] != 0) filter_.add(bucketOf[n], keyNodes[n].key);
  }
  // The packed keys carry the words' path weights, by number, when the table has frequencies.
  const bool withWeights =
      !weights.empty() && frequencies.size() == static_cast<std::size_t>(count) + 1;
  WeightNumbers numbers;
  if (withWeights) numbers.build(weights, frequencies);
  packed_.build(
      kBucketCount,
      [&](auto add) {
        for (int32_t n = 1; n <= count; ++n) {
          if (bucketOf[n] != 0) add(bucketOf[n], keyNodes[n].key, static_cast<uint32_t>(n));
        }
      },
      numbers.takeWeights(), [&](uint32_t n) { return numbers.numberOf(frequencies[n]); });
  if (withWeights) {
    characters_.build(packed_);
  } else {
    characters_.clear();
  }
}

}  // namespace tavrin
