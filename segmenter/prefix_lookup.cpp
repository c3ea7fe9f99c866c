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

  // The UTF-16LE byte image of the window, as m2c and m2d read it.
  uint8_t b[2 * kMaxCandidateLength];
  for (std::size_t t = 0; t < w; ++t) {
    b[2 * t] = static_cast<uint8_t>(window[t] & 0xFF);
    b[2 * t + 1] = static_cast<uint8_t>(window[t] >> 8);
  }

  // One pass over the bytes keeps both hashes of the prefix read so far: for m2c the XOR of its
  // complete groups of three bytes (the tail of one or two bytes is added per prefix), for m2d the
  // three XOR accumulators. After every second byte a prefix of whole code units is complete.
  uint32_t bucket[kMaxCandidateLength + 1];
  int32_t key[kMaxCandidateLength + 1];
  uint32_t groups = 0, a = 255, bb = 127, c = 63;
  for (uint32_t i = 0; i < 2 * w; ++i) {
    switch (i % 3) {
      case 0:
        a ^= b[i];
        break;
      case 1:
        bb ^= b[i];
        break;
      default:
        c ^= b[i];
        groups ^= b[i - 2] * 65536u + b[i - 1] * 127u + b[i] + (i - 2);
        break;
    }
    if (i & 1) {
      const uint32_t n = i + 1, len = n / 2;
      uint32_t h = groups;
      if (n % 3 == 1) {
        h ^= b[n - 1];
      } else if (n % 3 == 2) {
        h ^= b[n - 2] * 127u + b[n - 1];
      }
      bucket[len] = h % static_cast<uint32_t>(kBucketCount) + 1;
      key[len] = static_cast<int32_t>(a * 65536 + bb * 127 + c + (n - 1)) + wordTag;
    }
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
