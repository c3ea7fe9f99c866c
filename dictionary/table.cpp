#include "dictionary/table.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "dictionary/hash.h"
#include "dictionary/parallel_tasks.h"
#include "dictionary/radix_sort.h"

namespace tavrin {

std::u16string_view trimSpaces(std::u16string_view ss) {
  const auto first = ss.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  const auto last = ss.find_last_not_of(u' ');
  return ss.substr(first, last - first + 1);
}

DictionaryTable::DictionaryTable()
    : bucketHeads(kBucketCount + 1), keyNodes(kKeyNodeCapacity + 1) {}

const std::shared_ptr<const DictionaryTable::FastLookup>& DictionaryTable::noFastLookup() {
  static const std::shared_ptr<const FastLookup> none = std::make_shared<const FastLookup>();
  return none;
}

void DictionaryTable::dropFastLookup() {
  if (fast_ != noFastLookup()) {
    before_ = std::move(fast_);
    fast_ = noFastLookup();
  }
}

void DictionaryTable::forgetFastLookup() {
  fast_ = noFastLookup();
  before_.reset();
}

uint8_t DictionaryTable::hm(std::u16string_view ss, uint8_t i) {
  dropFastLookup();
  before_.reset();  // the chains change
  const std::u16string_view t = trimSpaces(ss);
  if (t.empty()) return kInsertAdded;
  return insertPair({hashSlot(m2c(t), kBucketCount), m2d(t) + i});
}

uint8_t DictionaryTable::insertPair(WordPair pair) {
  dropFastLookup();
  before_.reset();  // the chains change
  const uint32_t b = pair.bucket;
  const int32_t k = pair.key;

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
  return findPair({hashSlot(m2c(t), kBucketCount), m2d(t) + i});
}

int32_t DictionaryTable::findPair(WordPair pair) const {
  const uint32_t b = pair.bucket;
  const int32_t k = pair.key;
  for (int32_t node = bucketHeads[b]; node > 0; node = keyNodes[node].next) {
    if (keyNodes[node].key == k) return removedNode(node) ? 0 : node;
  }
  const std::size_t extra = extraWords.find(b, k);
  return extra == ExtraWords::kNone ? 0 : kFirstExtraId + static_cast<int32_t>(extra);
}

uint32_t DictionaryTable::frequencyOf(int32_t id) const {
  if (id >= kFirstExtraId) {
    const auto extra = static_cast<std::size_t>(id - kFirstExtraId);
    return extra < extraWords.size() ? extraWords[extra].frequency : 0;
  }
  const auto node = static_cast<std::size_t>(id);
  return node < frequencies.size() ? frequencies[node] : 0;
}

DictionaryTable::WordPair DictionaryTable::pairOf(std::u16string_view trimmed) {
  return {hashSlot(m2c(trimmed), kBucketCount), m2d(trimmed) + wordTag};
}

void DictionaryTable::addWord(std::u16string_view word, std::optional<uint32_t> frequency) {
  const std::u16string_view t = trimSpaces(word);
  if (!t.empty()) addPair(pairOf(t), frequency);
}

void DictionaryTable::addPair(WordPair pair, std::optional<uint32_t> frequency) {
  dropFastLookup();
  const uint32_t b = pair.bucket;
  const int32_t k = pair.key;
  const bool counted = hasFrequencies();
  const TableArray<int32_t>& bucketHeads = std::as_const(this->bucketHeads);
  const TableArray<KeyNode>& keyNodes = std::as_const(this->keyNodes);
  // A frequency the total no longer holds (the word was removed) is replaced in full.
  const auto retotal = [&](uint32_t& stored, bool wasRemoved) {
    const uint32_t before = wasRemoved ? 0 : stored;
    if (frequency) stored = *frequency;
    if (counted) frequencyTotal = frequencyTotal - before + stored;
  };
  // Not in the filter from before the changes, with nothing removed: on no chain.
  const bool offChains =
      before_ != nullptr && removedNodes.empty() && !before_->filter.mayHold(b, k);
  for (int32_t node = offChains ? 0 : bucketHeads[b]; node > 0; node = keyNodes[node].next) {
    if (keyNodes[node].key != k) continue;
    const bool wasRemoved = removedNode(node);
    if (wasRemoved) removedNodes[static_cast<std::size_t>(node)] = false;
    if (counted) {
      retotal(frequencies[static_cast<std::size_t>(node)], wasRemoved);
    }
    return;
  }
  bool added = false;
  const std::size_t extra = extraWords.add(b, k, 0, &added);
  if (added) {
    retotal(extraWords[extra].frequency, true);
    if (!frequency) {
      extraWords[extra].frequency = kDefaultWordFrequency;
      if (counted) frequencyTotal += kDefaultWordFrequency;
    }
    return;
  }
  retotal(extraWords[extra].frequency, false);
}

namespace {

// Puts pairs[first, end), the words of one bucket, in the order of their keys, keeping the order
// of equal ones. A bucket mostly holds one or two: an insertion sort, where std::stable_sort asks
// for a buffer of its own for each of the hundreds of thousands of buckets of a long list.
void sortByKey(std::vector<DictionaryTable::ListedPair>& pairs, std::size_t first,
               std::size_t end) {
  using ListedPair = DictionaryTable::ListedPair;
  const auto byKey = [](const ListedPair& x, const ListedPair& y) {
    return x.pair.key < y.pair.key;
  };
  const auto begin = pairs.begin() + static_cast<std::ptrdiff_t>(first);
  const auto stop = pairs.begin() + static_cast<std::ptrdiff_t>(end);
  if (end - first > 16) {
    std::stable_sort(begin, stop, byKey);
    return;
  }
  for (auto i = begin + 1; i < stop; ++i) {
    const ListedPair moving = *i;
    auto j = i;
    for (; j > begin && byKey(moving, *(j - 1)); --j) *j = *(j - 1);
    *j = moving;
  }
}

}  // namespace

void DictionaryTable::addPairs(std::vector<ListedPair> pairs) {
  std::vector<std::vector<ListedPair>> pieces(1);
  pieces[0] = std::move(pairs);
  addPairs(std::move(pieces), 1);
}

void DictionaryTable::addPairs(std::vector<std::vector<ListedPair>> pieces, std::size_t tasks) {
  dropFastLookup();
  static_assert(kBucketCount < (1 << 20), "buckets are sorted as 20-bit numbers");
  const bool counted = hasFrequencies();
  const TableArray<int32_t>& bucketHeads = std::as_const(this->bucketHeads);
  const TableArray<KeyNode>& keyNodes = std::as_const(this->keyNodes);
  const bool haveFilter = before_ != nullptr && removedNodes.empty();
  // The packed keys from before the changes tell exactly whether a pair is on a chain (or beside
  // them), where the filter lets about one in ten through to a walk of the chain, a cache miss or
  // two; and with the pairs in the order of their buckets they are read in order, where the
  // filter is read at random.
  const bool havePacked = haveFilter && !before_->packed.empty();
  const auto mayBeOnChain = [&](uint32_t b, int32_t k) {
    if (havePacked && k >= 0 && k < PackedKeys::kMaxPackedKey) return before_->packed.holds(b, k);
    return before_->filter.mayHold(b, k);
  };
  const bool haveExtras = !extraWords.empty();

  // The words of different buckets are settled apart from each other: each writes only its own
  // node's frequency or its own extra entry, and the total changes by a sum. So the buckets are cut
  // into ranges, sorted and settled a range to a thread, and the outcome is the same whatever
  // their number. Marks of removed nodes share the words of a bit vector: with any mark set, one
  // range takes every bucket.
  const std::size_t ranges = removedNodes.empty() ? std::max<std::size_t>(tasks, 1) : 1;
  const uint32_t span = kBucketCount / static_cast<uint32_t>(ranges) + 1;
  const auto rangeOf = [&](uint32_t bucket) {
    return std::min<std::size_t>(bucket / span, ranges - 1);
  };
  // With several ranges, each piece is first cut by range (in its order), a piece to a thread:
  // parts[p] holds piece p's pairs of range r at [starts[p][r], starts[p][r + 1]).
  std::vector<std::vector<ListedPair>> parts(ranges > 1 ? pieces.size() : 0);
  std::vector<std::vector<std::size_t>> starts(parts.size());
  if (ranges > 1) {
    runTasks(pieces.size(), [&](std::size_t p) {
      const std::vector<ListedPair>& piece = pieces[p];
      std::vector<std::size_t>& start = starts[p];
      start.assign(ranges + 1, 0);
      for (const ListedPair& listed : piece) ++start[rangeOf(listed.pair.bucket) + 1];
      for (std::size_t r = 1; r <= ranges; ++r) start[r] += start[r - 1];
      std::vector<std::size_t> fill(start.begin(), start.end() - 1);
      parts[p].resize(piece.size());
      for (const ListedPair& listed : piece) parts[p][fill[rangeOf(listed.pair.bucket)]++] = listed;
      pieces[p] = {};
    });
  }

  std::vector<std::vector<ExtraWords::Entry>> fresh(ranges);
  std::vector<uint64_t> totalChange(ranges, 0);  // modulo 2^64, as the total itself changes
  runTasks(ranges, [&](std::size_t r) {
    std::vector<ListedPair> pairs;
    if (ranges == 1 && pieces.size() == 1) {
      pairs = std::move(pieces[0]);
    } else if (ranges == 1) {
      for (const std::vector<ListedPair>& piece : pieces) {
        pairs.insert(pairs.end(), piece.begin(), piece.end());
      }
    } else {
      std::size_t count = 0;
      for (std::size_t p = 0; p < parts.size(); ++p) count += starts[p][r + 1] - starts[p][r];
      pairs.reserve(count);
      for (std::size_t p = 0; p < parts.size(); ++p) {
        const auto from = parts[p].begin();
        pairs.insert(pairs.end(), from + static_cast<std::ptrdiff_t>(starts[p][r]),
                     from + static_cast<std::ptrdiff_t>(starts[p][r + 1]));
      }
    }
    radixSortBy(pairs, 20, [](const ListedPair& p) { return p.pair.bucket; });
    // Kept on this thread's stack while it settles and handed over at the end: the vectors side by
    // side would share cache lines between the threads, each write taking the line from another.
    std::vector<ExtraWords::Entry> added;
    added.reserve(pairs.size());
    uint64_t change = 0;
    // What a run of addPair calls leaves for one word: it is found again if removed, and its
    // frequency is the last one given, else the one it had (kDefaultWordFrequency for a new word);
    // the total changes by the difference from what it held of the word.
    const auto settle = [&](WordPair pair, std::optional<uint32_t> frequency) {
      const uint32_t b = pair.bucket;
      const int32_t k = pair.key;
      const bool offChains = haveFilter && !mayBeOnChain(b, k);
      for (int32_t node = offChains ? 0 : bucketHeads[b]; node > 0; node = keyNodes[node].next) {
        if (keyNodes[node].key != k) continue;
        const bool wasRemoved = removedNode(node);
        if (wasRemoved) removedNodes[static_cast<std::size_t>(node)] = false;
        if (counted) {
          uint32_t& stored = frequencies[static_cast<std::size_t>(node)];
          const uint32_t before = wasRemoved ? 0 : stored;
          if (frequency) stored = *frequency;
          change = change - before + stored;
        }
        return;
      }
      const std::size_t extra = haveExtras ? extraWords.find(b, k) : ExtraWords::kNone;
      if (extra != ExtraWords::kNone) {
        uint32_t& stored = extraWords[extra].frequency;
        const uint32_t before = stored;
        if (frequency) stored = *frequency;
        if (counted) change = change - before + stored;
        return;
      }
      const uint32_t stored = frequency.value_or(kDefaultWordFrequency);
      added.push_back({b, k, stored});
      if (counted) change += stored;
    };
    // Within a bucket (mostly one or two words) the words are put in the order of their keys, the
    // list's order kept among equal ones, so that each word's last frequency ends its stretch.
    for (std::size_t first = 0; first < pairs.size();) {
      std::size_t end = first + 1;
      while (end < pairs.size() && pairs[end].pair.bucket == pairs[first].pair.bucket) ++end;
      sortByKey(pairs, first, end);
      for (std::size_t i = first; i < end;) {
        std::optional<uint32_t> frequency = pairs[i].frequency;
        std::size_t j = i + 1;
        for (; j < end && pairs[j].pair.key == pairs[i].pair.key; ++j) {
          if (pairs[j].frequency) frequency = pairs[j].frequency;
        }
        settle(pairs[i].pair, frequency);
        i = j;
      }
      first = end;
    }
    fresh[r] = std::move(added);
    totalChange[r] = change;
  });
  for (const uint64_t change : totalChange) frequencyTotal += change;
  extraWords.appendNew(fresh);
}

std::size_t DictionaryTable::addListPairs(std::vector<ListedPair> pairs) {
  // The chains are final: a fast lookup over them, made once, tells which pairs they hold without
  // a walk of a chain for most.
  if (before_ == nullptr && removedNodes.empty()) {
    buildFastLookup();
    dropFastLookup();
  }
  const bool havePacked = before_ != nullptr && !before_->packed.empty();
  const TableArray<int32_t>& bucketHeads = std::as_const(this->bucketHeads);
  const TableArray<KeyNode>& keyNodes = std::as_const(this->keyNodes);
  const auto nodeOf = [&](uint32_t b, int32_t k) {
    if (havePacked && k >= 0 && k < PackedKeys::kMaxPackedKey && !before_->packed.holds(b, k)) {
      return 0;
    }
    for (int32_t node = bucketHeads[b]; node > 0; node = keyNodes[node].next) {
      if (keyNodes[node].key == k) return node;
    }
    return 0;
  };
  const bool counted = hasFrequencies();
  const bool haveExtras = !extraWords.empty();
  std::vector<ExtraWords::Entry> fresh;
  fresh.reserve(pairs.size());
  radixSortBy(pairs, 20, [](const ListedPair& p) { return p.pair.bucket; });
  for (std::size_t first = 0; first < pairs.size();) {
    std::size_t end = first + 1;
    while (end < pairs.size() && pairs[end].pair.bucket == pairs[first].pair.bucket) ++end;
    sortByKey(pairs, first, end);  // the list's order kept among the lines of one word
    for (std::size_t i = first; i < end;) {
      const WordPair pair = pairs[i].pair;
      std::size_t j = i + 1;
      while (j < end && pairs[j].pair.key == pair.key) ++j;
      // Lines i..j-1 give the same word, in the list's order.
      uint32_t* stored = nullptr;
      std::size_t again = i;  // the first line that finds the word there
      if (const int32_t node = nodeOf(pair.bucket, pair.key); node > 0) {
        stored = counted ? &frequencies[static_cast<std::size_t>(node)] : nullptr;
      } else if (const std::size_t extra =
                     haveExtras ? extraWords.find(pair.bucket, pair.key) : ExtraWords::kNone;
                 extra != ExtraWords::kNone) {
        stored = counted ? &extraWords[extra].frequency : nullptr;
      } else {
        const uint32_t frequency =
            counted ? pairs[i].frequency.value_or(kDefaultWordFrequency) : kDefaultWordFrequency;
        fresh.push_back({pair.bucket, pair.key, frequency});
        if (counted) frequencyTotal += frequency;
        stored = counted ? &fresh.back().frequency : nullptr;
        again = i + 1;
      }
      for (std::size_t k = again; stored != nullptr && k < j; ++k) {
        if (!pairs[k].frequency) continue;
        *stored = *pairs[k].frequency;
        frequencyTotal += *pairs[k].frequency;
      }
      i = j;
    }
    first = end;
  }
  extraWords.appendNew(fresh);
  return fresh.size();
}

void DictionaryTable::removeWord(std::u16string_view word) {
  const std::u16string_view t = trimSpaces(word);
  if (t.empty()) return;
  dropFastLookup();
  const uint32_t b = hashSlot(m2c(t), kBucketCount);
  const int32_t k = m2d(t) + wordTag;
  const bool counted = hasFrequencies();
  const TableArray<int32_t>& bucketHeads = std::as_const(this->bucketHeads);
  const TableArray<KeyNode>& keyNodes = std::as_const(this->keyNodes);
  for (int32_t node = bucketHeads[b]; node > 0; node = keyNodes[node].next) {
    if (keyNodes[node].key != k) continue;
    if (removedNode(node)) return;
    if (removedNodes.size() <= static_cast<std::size_t>(keyNodeCount)) {
      removedNodes.resize(static_cast<std::size_t>(keyNodeCount) + 1, false);
    }
    removedNodes[static_cast<std::size_t>(node)] = true;
    if (counted) frequencyTotal -= frequencies[static_cast<std::size_t>(node)];
    return;
  }
  const std::size_t extra = extraWords.find(b, k);
  if (extra == ExtraWords::kNone) return;
  // Bucket 0 takes the entry out of every lookup; a later add makes a new entry for the word.
  if (counted) frequencyTotal -= extraWords[extra].frequency;
  extraWords[extra].bucket = 0;
}

namespace {

// The fewest pairs for which the fast lookup's filter is made on a thread of its own (the base
// dictionary's 347,615 stay on one).
constexpr std::size_t kPairsForTwoThreads = std::size_t{1} << 19;

}  // namespace

void DictionaryTable::buildFastLookup() {
  // Exactly the entries hmx can reach: the nodes on the chain of some bucket, each with that
  // bucket. Walking the chains would read the nodes out of order; instead each head hands its
  // bucket to its node, and one pass in node order hands it down the chain, which works because hm
  // only ever links a node to a later one. A table whose links also point back (a file may hold
  // one) is walked chain by chain. The chains must end, which the loader has checked and hm keeps.
  // Read through const views, which never unshare the arrays (dictionary/table_array.h).
  const TableArray<int32_t>& bucketHeads = std::as_const(this->bucketHeads);
  const TableArray<KeyNode>& keyNodes = std::as_const(this->keyNodes);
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

  for (std::size_t n = 1; n < removedNodes.size() && n < bucketOf.size(); ++n) {
    if (removedNodes[n]) bucketOf[n] = 0;
  }

  // Removed extra words have bucket 0 and are left out.
  const ExtraWords::Entries& extras = extraWords.entries();
  auto fast = std::make_shared<FastLookup>();
  LookupFilter& filter = fast->filter;
  PackedKeys& packed = fast->packed;
  CharacterWeights& characters = fast->characters;
  const std::size_t pairs = static_cast<std::size_t>(count) + extras.size();
  const auto fillFilter = [&] {
    filter.reset(pairs);
    for (int32_t n = 1; n <= count; ++n) {
      if (bucketOf[n] != 0) filter.add(bucketOf[n], keyNodes[n].key);
    }
    for (const ExtraWords::Entry& e : extras) {
      if (e.bucket != 0) filter.add(e.bucket, e.key);
    }
  };
  // The packed keys carry the numbers of the words' path weights when the table has frequencies.
  const bool withWeights = !weights.empty() && hasFrequencies();
  const auto fillPacked = [&] {
    WeightNumbers numbers;
    // The number of each extra word's weight, kept from numbering it: asking the numbers' hash
    // again for each of a million words was a cache miss each.
    std::vector<uint32_t> extraNumbers;
    if (withWeights) {
      numbers.build(weights, frequencies);
      extraNumbers.resize(extras.size());
      for (std::size_t x = 0; x < extras.size(); ++x) {
        extraNumbers[x] = numbers.add(weights, extras[x].frequency);
      }
      fast->valueFrequencies = numbers.takeFrequencies();
    }
    packed.build(
        kBucketCount,
        [&](auto add) {
          for (int32_t n = 1; n <= count; ++n) {
            if (bucketOf[n] != 0) add(bucketOf[n], keyNodes[n].key, static_cast<uint32_t>(n));
          }
          for (std::size_t x = 0; x < extras.size(); ++x) {
            if (extras[x].bucket != 0) {
              add(extras[x].bucket, extras[x].key, static_cast<uint32_t>(kFirstExtraId + x));
            }
          }
        },
        numbers.takeWeights(),
        [&](uint32_t id) {
          return id >= static_cast<uint32_t>(kFirstExtraId)
                     ? extraNumbers[id - static_cast<uint32_t>(kFirstExtraId)]
                     : numbers.numberOf(frequencyOf(static_cast<int32_t>(id)));
        });
  };
  // The filter and the packed keys are made from the same pairs into memory of their own: with a
  // million words or so beside the chains, at the same time on two threads.
  if (pairs >= kPairsForTwoThreads) {
    runTasks(2, [&](std::size_t task) { task == 0 ? fillPacked() : fillFilter(); });
  } else {
    fillFilter();
    fillPacked();
  }
  if (withWeights) {
    characters.build(packed);
  } else {
    characters.clear();
  }
  fast_ = std::move(fast);
  before_.reset();
}

}  // namespace tavrin
