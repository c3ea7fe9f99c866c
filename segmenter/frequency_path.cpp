/*
 * Cuts a block of text into dictionary words by the best total weight. lookUp() or withoutWords()
 * must first fill, for each position, a bit mask of the word lengths that start there; route()
 * then scores a range from its end back and leaves the chosen next cut of each position in next_,
 * while stepsAt() lists every cut open from one position. The arrays are reused from block to
 * block.
 */
#include "segmenter/frequency_path.h"

#include <algorithm>
#include <limits>

#include "segmenter/word_masks.h"

namespace tavrin {

namespace {

// Each window is looked up whole, and its positions are kept up to where a word of the longest
// length would run past its end; the next window starts there.
constexpr std::size_t kWindow = kMaxMaskedRun;
constexpr std::size_t kKept = kMaxMaskedRun - kMaxHashedPrefix;

// The lengths of the words at i that end at or before `end`.
inline uint32_t within(uint32_t lengths, std::size_t i, std::size_t end) {
  const std::size_t room = std::min(end - i, kMaxHashedPrefix);
  // Keeps bits 0 to `room`: with two characters left, (2u << 2) - 1 = 7 drops lengths 3 and up, so
  // no word crosses `end`.
  return lengths & ((2u << room) - 1);
}

}  // namespace

void FrequencyPath::reserve(std::size_t n) {
  size_ = n;
  if (masks_.size() < n) {
    masks_.resize(n);
    weights_.resize(n);
    next_.resize(n);
    // One entry more than the positions, as route() also writes the score at `end`, which may be
    // n.
    route_.resize(n + 1);
  }
}

void FrequencyPath::withoutWords(std::size_t n) {
  reserve(n);
  std::fill(masks_.begin(), masks_.begin() + static_cast<std::ptrdiff_t>(n), uint16_t{0});
}

void FrequencyPath::lookUp(const DictionaryTable& dictionary, std::u16string_view block) {
  const std::size_t n = block.size();
  reserve(n);
  const bool weighed = !dictionary.weights.empty();
  // Windows overlap by kMaxHashedPrefix positions: the next one overwrites the tail, where this
  // one may have missed words running past its edge.
  for (std::size_t s = 0; s < n; s += kKept) {
    const std::size_t length = std::min(kWindow, n - s);
    const std::u16string_view window = block.substr(s, length);
    if (weighed) {
      pathWords(dictionary, window, masks_.data() + s,
                reinterpret_cast<double(*)[kMaxHashedPrefix + 1]>(weights_[s].data()));
    } else {
      wordMasks(dictionary, window, masks_.data() + s);
      for (std::size_t q = s; q < s + length; ++q) weights_[q].fill(0);
    }
    if (s + length == n) break;
  }
}

void FrequencyPath::route(const DictionaryTable& dictionary, std::size_t start, std::size_t end) {
  const double unknown = dictionary.weights.empty() ? 0 : dictionary.weights.unknown();
  route_[end] = 0;
  for (std::size_t i = end; i-- > start;) {
    const uint32_t all = within(masks_[i], i, end);
    uint32_t longer = all & ~3u;
    const double* weights = weights_[i].data();
    // A one-character step is open only if it is a word or nothing longer starts here; otherwise
    // minus infinity makes a longer word win.
    double best = (all & 2u) != 0 ? weights[1] + route_[i + 1]
                  : longer == 0   ? unknown + route_[i + 1]
                                  : -std::numeric_limits<double>::infinity();
    std::size_t bestEnd = i + 1;
    for (; longer != 0; longer &= longer - 1) {
      const auto len = static_cast<std::size_t>(__builtin_ctz(longer));
      const double w = weights[len] + route_[i + len];
      // Lengths come in rising order, so a tie goes to the longer word; without weights all scores
      // are 0 and the longest word is taken.
      if (w >= best) {
        best = w;
        bestEnd = i + len;
      }
    }
    route_[i] = best;
    next_[i] = static_cast<uint32_t>(bestEnd);
  }
}

std::size_t FrequencyPath::stepsAt(std::size_t i, std::size_t end, uint32_t* ends) const {
  std::size_t count = 0;
  for (uint32_t lengths = within(masks_[i], i, end) & ~1u; lengths != 0; lengths &= lengths - 1) {
    ends[count++] = static_cast<uint32_t>(i + static_cast<std::size_t>(__builtin_ctz(lengths)));
  }
  // The same fallback as in route(): with no word here, one character is stepped over, so the
  // count is at least 1.
  if (count == 0) ends[count++] = static_cast<uint32_t>(i + 1);
  return count;
}

}  // namespace tavrin
