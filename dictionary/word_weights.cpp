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
  for (uint32_t f = 0; f < kDirect; ++f) weights_[f] = weights.of(f);
  larger_.clear();
  for (const uint32_t f : frequencies) add(weights, f);
}

void WeightNumbers::add(const WordWeights& weights, uint32_t frequency) {
  if (frequency >= kDirect &&
      larger_.try_emplace(frequency, static_cast<uint32_t>(weights_.size())).second) {
    weights_.push_back(weights.of(frequency));
  }
}

void CharacterWeights::build(const PackedKeys& packed) {
  weights_.assign(static_cast<std::size_t>(kLast - kFirst) + 1,
                  std::numeric_limits<double>::quiet_NaN());
  PrefixHashes h;
  for (uint32_t c = kFirst; c <= kLast; ++c) {
    const auto unit = static_cast<char16_t>(c);
    if (!keeps(unit)) continue;
    hashPrefixes(std::u16string_view(&unit, 1), wordTag, h);
    packed.find(h.bucket[1], h.key[1], weights_[c - kFirst]);
  }
}

}  // namespace tavrin
