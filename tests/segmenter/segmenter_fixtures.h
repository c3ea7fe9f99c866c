// Helpers of the segmenter tests: a small dictionary built with hm (with its fast lookup, which the
// word matcher reads), and the state's lists as vectors.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/table.h"
#include "segmenter/state.h"

namespace tavrin::test {

using Strings = std::vector<std::u16string>;

inline DictionaryTable dictionaryOf(std::initializer_list<std::u16string_view> words) {
  DictionaryTable table;
  for (std::u16string_view w : words) table.hm(w, wordTag);
  table.buildFastLookup();
  return table;
}

inline Strings results(const SegmentState& s) {
  Strings out;
  for (std::size_t i = 1; i <= s.resultCount(); ++i) out.emplace_back(s.resultList(i));
  return out;
}

inline Strings queued(const SegmentState& s) {
  Strings out;
  for (std::size_t i = 1; i <= s.runQueueCount(); ++i) out.emplace_back(s.runQueue(i));
  return out;
}

inline Strings runs(const SegmentState& s) {
  Strings out;
  for (std::size_t i = 1; i <= s.runCount(); ++i) out.emplace_back(s.run(i));
  return out;
}

}  // namespace tavrin::test
