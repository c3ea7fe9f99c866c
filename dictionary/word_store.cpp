/*
 * Builds word stores from lists or a finished trie, and answers prefix and exact lookups on them.
 * A store is an immutable shared base, an optional shared trie of added words, and two small
 * sorted lists of changed and removed base numbers. The methods that add or remove words copy the
 * store, which shares the base, and replace just the parts that differ, so the original stays as
 * it was. Lookups walk the base first, filter it through the two lists, then bring in the added
 * words. The logarithms are stored without the total, which is subtracted at lookup.
 */
#include "dictionary/word_store.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "text/token_fold.h"

namespace tavrin {

void foldWordText(std::u16string_view text, std::u16string& out) {
  foldForTokensInto(text, out);
  std::size_t first = 0;
  std::size_t last = out.size();
  while (first < last && out[first] == u' ') ++first;
  while (last > first && out[last - 1] == u' ') --last;
  // The tail goes first because `last` is an index into the uncut string; cutting the front first
  // would shift it. For a text of spaces alone both indexes equal the size, so this erases nothing
  // and the next line empties the string.
  out.erase(last);
  out.erase(0, first);
}

namespace {

double logFrequency(uint32_t frequency) {
  return std::log(static_cast<double>(frequency > 0 ? frequency : 1));
}

// The trie of texts given in any order (distinct, not empty), numbered by their place in `texts`.
WordTrie trieOf(const std::vector<std::u16string>& texts) {
  // Sorts indexes instead of the texts, so each text keeps its place as its number. For texts {b,
  // a} the order is {1, 0}: the trie gets a, b with the numbers 1, 0.
  std::vector<uint32_t> order(texts.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
  std::vector<std::u16string_view> sorted;
  sorted.reserve(texts.size());
  for (const uint32_t n : order) sorted.emplace_back(texts[n]);
  return WordTrie::build(sorted, order);
}

}  // namespace

// The base is allocated even for an empty store, since the lookups dereference it without a null
// check.
WordStore::WordStore() : base_(std::make_shared<Base>()) {
  setTotal(0);
}

void WordStore::setTotal(uint64_t total) {
  total_ = total;
  // A total of 0 counts as 1, which gives a logarithm of 0 rather than minus infinity.
  logTotal_ = std::log(static_cast<double>(std::max<uint64_t>(total, 1)));
}

WordStore WordStore::fromWords(std::vector<StoreWord> words, uint64_t total) {
  // A text given twice keeps its last frequency: the last of each run of equal texts.
  std::stable_sort(words.begin(), words.end(),
                   [](const StoreWord& a, const StoreWord& b) { return a.text < b.text; });
  // These views point into `words`, which must stay unchanged until the trie is built.
  std::vector<std::u16string_view> texts;
  auto base = std::make_shared<Base>();
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i].text.empty()) continue;
    if (i + 1 < words.size() && words[i + 1].text == words[i].text) continue;
    texts.emplace_back(words[i].text);
    base->frequencies.push_back(words[i].frequency);
  }
  // Numbered by frequency, the most frequent first, so that the frequencies most walks read lie
  // together.
  const std::vector<uint32_t>& given = base->frequencies;
  // `rank` lists text indexes by falling frequency and `numbers` is its inverse, the number of
  // each text. Given frequencies {5, 90, 20}, rank is {1, 2, 0}, numbers is {2, 0, 1} and the
  // reordered frequencies are {90, 20, 5}. The stable sort leaves equal frequencies in text order.
  std::vector<uint32_t> rank(texts.size());
  std::iota(rank.begin(), rank.end(), 0u);
  std::stable_sort(rank.begin(), rank.end(),
                   [&](uint32_t a, uint32_t b) { return given[a] > given[b]; });
  std::vector<uint32_t> numbers(texts.size());
  std::vector<uint32_t> frequencies(texts.size());
  for (std::size_t r = 0; r < rank.size(); ++r) {
    numbers[rank[r]] = static_cast<uint32_t>(r);
    frequencies[r] = given[rank[r]];
  }
  // The weights stay in text order, parallel to `texts` and `numbers`, not in the new number
  // order.
  const std::vector<double> weights(given.begin(), given.end());
  base->trie = WordTrie::build(texts, numbers, weights);
  return fromTrie(std::move(base->trie), std::move(frequencies), total);
}

WordStore WordStore::fromTrie(WordTrie trie, std::vector<uint32_t> frequencies, uint64_t total) {
  auto base = std::make_shared<Base>();
  base->trie = std::move(trie);
  base->frequencies = std::move(frequencies);
  // Makes the array match the trie, as word numbers index it unchecked: missing frequencies become
  // 0 and surplus ones are cut off.
  base->frequencies.resize(base->trie.wordCount(), 0);
  base->logFrequencies.resize(base->frequencies.size());
  for (std::size_t n = 0; n < base->frequencies.size(); ++n) {
    base->logFrequencies[n] = logFrequency(base->frequencies[n]);
  }
  WordStore store;
  store.base_ = std::move(base);
  store.setTotal(total);
  return store;
}

bool WordStore::removed(uint32_t baseNumber) const {
  return std::binary_search(removed_.begin(), removed_.end(), baseNumber);
}

uint32_t WordStore::baseFrequency(uint32_t baseNumber) const {
  // The pair with frequency 0 is the smallest possible for this number, so the search lands on the
  // number's entry whatever frequency it holds, 0 included.
  const auto it = std::lower_bound(changed_.begin(), changed_.end(),
                                   std::pair<uint32_t, uint32_t>{baseNumber, 0});
  if (it != changed_.end() && it->first == baseNumber) return it->second;
  return base_->frequencies[baseNumber];
}

std::size_t WordStore::wordsAt(std::u16string_view run, std::size_t at, std::size_t maxLength,
                               WordHit* out) const {
  if (at >= run.size()) return 0;
  const std::u16string_view text = run.substr(at);
  std::size_t hits = 0;
  // With nothing changed or removed, each hit needs one array read and one subtraction, with no
  // search in the lists.
  if (plain()) {
    const double* logs = base_->logFrequencies.data();
    base_->trie.walk(text, maxLength, [&](uint32_t length, uint32_t number) {
      out[hits++] = {length, number, logs[number] - logTotal_};
    });
    return hits;
  }
  base_->trie.walk(text, maxLength, [&](uint32_t length, uint32_t number) {
    if (!removed_.empty() && removed(number)) return;
    const double weight = changed_.empty() ? base_->logFrequencies[number] - logTotal_
                                           : weightOfFrequency(baseFrequency(number));
    out[hits++] = {length, number, weight};
  });
  if (added_ != nullptr) {
    // No added word has the text of a base word, so no two hits have one length.
    const auto first = static_cast<uint32_t>(base_->trie.wordCount());
    added_->trie.walk(text, maxLength, [&](uint32_t length, uint32_t number) {
      // Inserts the hit by length, since base hits are already in `out`. With base hits of lengths
      // 1 and 3, an added word of length 2 moves the 3 up one slot and takes index 1.
      std::size_t k = hits++;
      for (; k > 0 && out[k - 1].length > length; --k) out[k] = out[k - 1];
      out[k] = {length, first + number, added_->logFrequencies[number] - logTotal_};
    });
  }
  return hits;
}

std::optional<uint32_t> WordStore::find(std::u16string_view text) const {
  const int32_t n = base_->trie.find(text);
  if (n != WordTrie::kNoWord) {
    // A removed base word ends the search here: withWords restores such a word in the base and
    // does not put it in the added trie.
    if (removed(static_cast<uint32_t>(n))) return std::nullopt;
    return static_cast<uint32_t>(n);
  }
  if (added_ != nullptr) {
    const int32_t a = added_->trie.find(text);
    if (a != WordTrie::kNoWord) {
      return static_cast<uint32_t>(base_->trie.wordCount()) + static_cast<uint32_t>(a);
    }
  }
  return std::nullopt;
}

uint32_t WordStore::frequencyOf(uint32_t number) const {
  const std::size_t first = base_->trie.wordCount();
  if (number < first) return baseFrequency(number);
  // Reached just for numbers past the base, which need `added_` to be set; the number must come
  // from this store, as nothing checks it.
  return added_->frequencies[number - first];
}

WordStore WordStore::withWords(
    const std::vector<std::pair<std::u16string, std::optional<uint32_t>>>& words,
    uint32_t defaultFrequency, std::optional<uint64_t> total) const {
  WordStore store = *this;
  std::unordered_map<uint32_t, uint32_t> changed(changed_.begin(), changed_.end());
  std::vector<uint32_t> unremoved;
  std::vector<std::u16string> texts;
  std::vector<uint32_t> frequencies;
  if (added_ != nullptr) {
    texts = added_->texts;
    frequencies = added_->frequencies;
  }
  std::unordered_map<std::u16string_view, std::size_t> addedAt;
  // The map's keys are views of these strings. A short string can keep its characters inside the
  // object, so a reallocation would move them and leave the keys dangling.
  texts.reserve(texts.size() + words.size());  // the views below stay valid
  for (std::size_t i = 0; i < texts.size(); ++i) addedAt.emplace(texts[i], i);
  bool addedChanged = false;
  for (const auto& [text, frequency] : words) {
    if (text.empty()) continue;
    const int32_t n = base_->trie.find(text);
    if (n != WordTrie::kNoWord) {
      // Listing a base word again cancels its removal, and without a frequency it keeps the one it
      // has. `defaultFrequency` applies just to texts new to the store.
      unremoved.push_back(static_cast<uint32_t>(n));
      if (frequency) changed[static_cast<uint32_t>(n)] = *frequency;
      continue;
    }
    if (const auto it = addedAt.find(text); it != addedAt.end()) {
      if (frequency) frequencies[it->second] = *frequency;
      addedChanged = true;
      continue;
    }
    texts.push_back(text);
    frequencies.push_back(frequency.value_or(defaultFrequency));
    addedAt.emplace(texts.back(), texts.size() - 1);
    addedChanged = true;
  }
  store.changed_.assign(changed.begin(), changed.end());
  // The map yields its entries in no set order, while baseFrequency searches this list by binary
  // search.
  std::sort(store.changed_.begin(), store.changed_.end());
  std::sort(unremoved.begin(), unremoved.end());
  std::vector<uint32_t> kept;
  // Both ranges must be sorted. Repeats in `unremoved` do no harm: {3, 7, 9} without {7, 7} leaves
  // {3, 9}.
  std::set_difference(removed_.begin(), removed_.end(), unremoved.begin(), unremoved.end(),
                      std::back_inserter(kept));
  store.removed_ = std::move(kept);
  // When no added word is touched, the new store goes on sharing the old added trie.
  if (addedChanged) {
    auto added = std::make_shared<Added>();
    added->trie = trieOf(texts);
    added->texts = std::move(texts);
    added->frequencies = std::move(frequencies);
    added->logFrequencies.resize(added->frequencies.size());
    for (std::size_t i = 0; i < added->frequencies.size(); ++i) {
      added->logFrequencies[i] = logFrequency(added->frequencies[i]);
    }
    store.added_ = std::move(added);
  }
  if (total) store.setTotal(*total);
  return store;
}

WordStore WordStore::withoutWords(const std::vector<std::u16string>& words,
                                  std::optional<uint64_t> total) const {
  WordStore store = *this;
  std::vector<uint32_t> removed = removed_;
  std::vector<std::u16string> texts;
  std::vector<uint32_t> frequencies;
  bool addedChanged = false;
  std::vector<bool> drop(added_ != nullptr ? added_->texts.size() : 0, false);
  for (const std::u16string& text : words) {
    const int32_t n = base_->trie.find(text);
    if (n != WordTrie::kNoWord) {
      removed.push_back(static_cast<uint32_t>(n));
      continue;
    }
    if (added_ != nullptr) {
      const int32_t a = added_->trie.find(text);
      if (a != WordTrie::kNoWord) {
        drop[static_cast<std::size_t>(a)] = true;
        addedChanged = true;
      }
    }
  }
  std::sort(removed.begin(), removed.end());
  // A word may be listed twice or be removed already; size() subtracts the length of this list, so
  // each number must appear once.
  removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
  store.removed_ = std::move(removed);
  // A removed base word forgets its new frequency: added again, it takes its own or the one given.
  std::erase_if(store.changed_, [&](const std::pair<uint32_t, uint32_t>& c) {
    return std::binary_search(store.removed_.begin(), store.removed_.end(), c.first);
  });
  if (addedChanged) {
    // The kept words close up in their old order and are numbered anew, so numbers of added words
    // from the earlier store may not hold in this one. Dropping the first of three turns 1 and 2
    // into 0 and 1.
    for (std::size_t i = 0; i < drop.size(); ++i) {
      if (drop[i]) continue;
      texts.push_back(added_->texts[i]);
      frequencies.push_back(added_->frequencies[i]);
    }
    if (texts.empty()) {
      // A null pointer, not an empty trie, lets plain() be true again and wordsAt take its short
      // path.
      store.added_.reset();
    } else {
      auto added = std::make_shared<Added>();
      added->trie = trieOf(texts);
      added->texts = std::move(texts);
      added->frequencies = std::move(frequencies);
      for (const uint32_t f : added->frequencies) added->logFrequencies.push_back(logFrequency(f));
      store.added_ = std::move(added);
    }
  }
  if (total) store.setTotal(*total);
  return store;
}

// No array is rebuilt, because the stored logarithms do not include the total.
WordStore WordStore::withTotal(uint64_t total) const {
  WordStore store = *this;
  store.setTotal(total);
  return store;
}

std::size_t WordStore::size() const {
  return base_->trie.wordCount() - removed_.size() + (added_ ? added_->texts.size() : 0);
}

std::size_t WordStore::longestWord() const {
  return std::max(base_->trie.longestWord(), added_ ? added_->trie.longestWord() : 0);
}

}  // namespace tavrin
