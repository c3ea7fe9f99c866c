#include "segmenter/prefix_lookup.h"

#include <cassert>
#include <cstdint>

#include "dictionary/prefix_hashes.h"

namespace tavrin {

static_assert(kMaxCandidateLength == kMaxHashedPrefix);

namespace {

// hmx trims spaces before it hashes; a window that holds one takes the plain path so that the
// answer stays the same. Runs of the splitter never hold spaces.
std::size_t longestWordPrefixByHmx(const DictionaryTable& dictionary, std::u16string_view window) {
  for (std::size_t len = window.size(); len >= 2; --len) {
    if (dictionary.hmx(window.substr(0, len), wordTag)) return len;
  }
  return 0;
}

}  // namespace

std::size_t longestWordPrefix(const DictionaryTable& dictionary, std::u16string_view window) {
  const std::size_t w = window.size();
  if (w < 2) return 0;
  if (window.find(u' ') != std::u16string_view::npos) {
    return longestWordPrefixByHmx(dictionary, window);
  }
  assert(dictionary.fastLookupReady());
  PrefixHashes h;
  hashPrefixes(window, wordTag, h);

  // The filter rules out most prefixes without reading the table; the packed keys answer exactly
  // for the rest, all asked before any answer is looked at.
  const LookupFilter::Probe filter = dictionary.lookupFilter().probe();
  const PackedKeys& packed = dictionary.packedKeys();
  uint32_t held = 0;  // bit len: the prefix of length len is a word
  for (std::size_t len = 2; len <= w; ++len) {
    if (filter.mayHold(h.bucket[len], h.key[len])) {
      held |= static_cast<uint32_t>(packed.holds(h.bucket[len], h.key[len])) << len;
    }
  }
  return held == 0 ? 0 : 31 - static_cast<std::size_t>(__builtin_clz(held));
}

}  // namespace tavrin
