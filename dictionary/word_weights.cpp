#include "dictionary/word_weights.h"

#include <algorithm>
#include <limits>

#include "dictionary/table.h"

namespace tavrin {

void WordWeights::clear() {
  node_.clear();
  character_.clear();
  unknown_ = 0;
}

void WordWeights::build(const DictionaryTable& table) {
  clear();
  const auto count = static_cast<std::size_t>(table.keyNodeCount);
  if (table.frequencies.size() != count + 1) return;
  // The same arithmetic as the path's other weights, so that equal frequencies tie exactly.
  const double logTotal =
      std::log(static_cast<double>(std::max<uint64_t>(table.frequencyTotal, 1)));
  node_.resize(count + 1, 0);
  for (std::size_t n = 1; n <= count; ++n) {
    node_[n] =
        std::log(static_cast<double>(std::max<uint32_t>(table.frequencies[n], 1))) - logTotal;
  }
  unknown_ = std::log(1.0) - logTotal;
  character_.assign(0x10000, std::numeric_limits<double>::quiet_NaN());
  for (uint32_t c = 0; c < 0x10000; ++c) {
    const auto unit = static_cast<char16_t>(c);
    if (!keeps(unit)) continue;
    const char16_t text[1] = {unit};
    const int32_t n = table.findNode(std::u16string_view(text, 1), wordTag);
    if (n > 0) character_[c] = node_[static_cast<std::size_t>(n)];
  }
}

}  // namespace tavrin
