/*
 * Turns word frequencies into log probabilities and arranges them for quick lookup. The table's
 * total comes first, because a weight is a frequency's logarithm less that of the total. Distinct
 * frequencies are then numbered as indexes into parallel arrays, and single characters get a flat
 * array filled from packed keys that already carry weights.
 */
#include "dictionary/word_weights.h"

#include <limits>

#include "dictionary/packed_keys.h"
#include "dictionary/prefix_hashes.h"
#include "dictionary/table.h"

namespace tavrin {

void WordWeights::build(const DictionaryTable& table) {
  clear();
  if (!table.hasFrequencies()) return;
  logTotal_ = std::log(static_cast<double>(std::max<uint64_t>(table.frequencyTotal, 1)));
  // Must follow logTotal_, which of() subtracts.
  unknown_ = of(1);
  ready_ = true;
}

double WordWeights::ofNode(const DictionaryTable& table, int32_t n) const {
  // A node that hm added after the weights were made has no frequency yet: it counts as 1 (as 0
  // does).
  return of(table.frequencyOf(n));
}

void WeightNumbers::build(const WordWeights& weights, std::span<const uint32_t> frequencies) {
  weights_.resize(kDirect);
  frequencies_.resize(kDirect);
  for (uint32_t f = 0; f < kDirect; ++f) {
    weights_[f] = weights.of(f);
    frequencies_[f] = f;
  }
  // The slot count stays a power of two, so that size - 1 works as the probing mask.
  larger_.assign(64, 0);
  largerCount_ = 0;
  for (const uint32_t f : frequencies) add(weights, f);
}

uint32_t WeightNumbers::add(const WordWeights& weights, uint32_t frequency) {
  if (frequency < kDirect) return frequency;
  std::size_t mask = larger_.size() - 1;
  std::size_t s = slotOf(frequency, mask);
  for (; larger_[s] != 0; s = (s + 1) & mask) {
    if (static_cast<uint32_t>(larger_[s] >> 32) == frequency) {
      return static_cast<uint32_t>(larger_[s]);
    }
  }
  // The number is the index about to be filled: the first larger frequency gets 4096.
  const auto number = static_cast<uint32_t>(weights_.size());
  weights_.push_back(weights.of(frequency));
  frequencies_.push_back(frequency);
  // Keeps the table at most half full, so probing always meets an empty slot: with 64 slots, the
  // 33rd entry doubles it to 128.
  if ((largerCount_ + 1) * 2 > larger_.size()) {
    std::vector<uint64_t> old(larger_.size() * 2, 0);
    old.swap(larger_);
    mask = larger_.size() - 1;
    for (const uint64_t v : old) {
      if (v == 0) continue;
      std::size_t t = slotOf(static_cast<uint32_t>(v >> 32), mask);
      while (larger_[t] != 0) t = (t + 1) & mask;
      larger_[t] = v;
    }
    // The slot found earlier belonged to the old mask, so probe again.
    s = slotOf(frequency, mask);
    while (larger_[s] != 0) s = (s + 1) & mask;
  }
  larger_[s] = (uint64_t{frequency} << 32) | number;
  ++largerCount_;
  return number;
}

void CharacterWeights::build(const PackedKeys& packed) {
  weights_.assign(static_cast<std::size_t>(kLast - kFirst) + 1,
                  std::numeric_limits<double>::quiet_NaN());
  PrefixHashes h;
  for (uint32_t c = kFirst; c <= kLast; ++c) {
    const auto unit = static_cast<char16_t>(c);
    // Units between kLastHan and kFirstForms are skipped and stay NaN.
    if (!keeps(unit)) continue;
    hashPrefixes(std::u16string_view(&unit, 1), wordTag, h);
    packed.find(h.bucket[1], h.key[1], weights_[c - kFirst]);
  }
}

}  // namespace tavrin
