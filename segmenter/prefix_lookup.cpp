#include "segmenter/prefix_lookup.h"

#include <cstdint>

namespace tavrin {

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

  // One pass over the code units keeps both hashes of the prefix read so far. m2c XORs groups of
  // three bytes of the UTF-16LE image (plus the byte offset) and then a tail of one or two bytes;
  // m2d XORs the bytes into three accumulators by byte offset mod 3. Unit t holds bytes 2t (low)
  // and 2t + 1 (high), so the pattern repeats every three units:
  //   t mod 3 = 0: low -> A, high -> B; prefix ends with a tail of two bytes (low * 127 + high)
  //   t mod 3 = 1: low -> C, closing the group (low of t-1, high of t-1, low of t); high -> A;
  //                prefix ends with a tail of one byte (high)
  //   t mod 3 = 2: low -> B, high -> C, closing the group (high of t-1, low of t, high of t); no
  //   tail
  uint32_t bucket[kMaxCandidateLength + 1];
  int32_t key[kMaxCandidateLength + 1];
  uint32_t groups = 0, a = 255, b = 127, c = 63;
  uint32_t prevLow = 0, prevHigh = 0;
  for (uint32_t t = 0, phase = 0; t < w; ++t) {
    const uint32_t low = window[t] & 0xFF, high = window[t] >> 8;
    uint32_t h;
    if (phase == 0) {
      a ^= low;
      b ^= high;
      h = groups ^ (low * 127 + high);
    } else if (phase == 1) {
      c ^= low;
      a ^= high;
      groups ^= prevLow * 65536 + prevHigh * 127 + low + (2 * t - 2);
      h = groups ^ high;
    } else {
      b ^= low;
      c ^= high;
      groups ^= prevHigh * 65536 + low * 127 + high + (2 * t - 1);
      h = groups;
    }
    prevLow = low;
    prevHigh = high;
    phase = phase == 2 ? 0 : phase + 1;
    const uint32_t len = t + 1;
    bucket[len] = h % static_cast<uint32_t>(kBucketCount) + 1;
    key[len] = static_cast<int32_t>(a * 65536 + b * 127 + c + (2 * len - 1)) + wordTag;
  }

  // The same walk as hmx: heads and links of 0 or less end a chain.
  const int32_t* heads = dictionary.bucketHeads.data();
  const KeyNode* nodes = dictionary.keyNodes.data();
  int32_t head[kMaxCandidateLength + 1];
  for (std::size_t len = 2; len <= w; ++len) head[len] = heads[bucket[len]];
  for (std::size_t len = w; len >= 2; --len) {
    for (int32_t node = head[len]; node > 0; node = nodes[node].next) {
      if (nodes[node].key == key[len]) return len;
    }
  }
  return 0;
}

}  // namespace tavrin
