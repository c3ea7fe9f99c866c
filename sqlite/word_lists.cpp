#include "sqlite/word_lists.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sqlite/dictionary_cache.h"

namespace tavrin_sqlite {

namespace {

std::mutex cacheMutex;
std::atomic<uint64_t> generation{0};

struct Entry {
  TokenizerOptions options;
  std::shared_ptr<const LoadedLists> lists;
  std::size_t users = 0;  // tokenizer instances
};

std::map<std::string, Entry>& cache() {
  static std::map<std::string, Entry> entries;
  return entries;
}

// `base` with the user's lists added, in order.
tavrin::Dictionary withUserLists(tavrin::Dictionary base, const std::vector<std::string>& lists) {
  for (const std::string& list : lists) base = base.withWordList(list);
  return base;
}

struct Loaded {
  tavrin::Dictionary folder;  // the folder's dictionary, before the user's lists
  std::shared_ptr<const LoadedLists> lists;
};

Loaded load(const TokenizerOptions& options, bool again) {
  tavrin::Dictionary base =
      again ? loadDictionaryAgain(options.dic) : sharedDictionary(options.dic);
  auto lists =
      std::make_shared<LoadedLists>(LoadedLists{withUserLists(base, options.user), nullptr});
  if (!options.stopWords.empty()) lists->stopWords = tavrin::StopWords::load(options.stopWords);
  return Loaded{std::move(base), std::move(lists)};
}

}  // namespace

std::shared_ptr<const LoadedLists> sharedLists(const TokenizerOptions& options) {
  const std::string key = options.listsKey();
  {
    std::lock_guard lock(cacheMutex);
    auto found = cache().find(key);
    if (found != cache().end()) return found->second.lists;
  }
  // Outside the lock, as the dictionary cache loads: a slow file holds up only its own tables.
  std::shared_ptr<const LoadedLists> lists = load(options, false).lists;
  std::lock_guard lock(cacheMutex);
  return cache().emplace(key, Entry{options, std::move(lists)}).first->second.lists;
}

void useLists(const TokenizerOptions& options) {
  std::lock_guard lock(cacheMutex);
  auto found = cache().find(options.listsKey());
  if (found != cache().end()) ++found->second.users;
}

void stopUsingLists(const TokenizerOptions& options) {
  std::lock_guard lock(cacheMutex);
  auto found = cache().find(options.listsKey());
  if (found != cache().end() && found->second.users > 0) --found->second.users;
}

uint64_t listsGeneration() {
  return generation.load(std::memory_order_acquire);
}

std::size_t reloadLists() {
  std::vector<std::pair<std::string, TokenizerOptions>> wanted;
  {
    std::lock_guard lock(cacheMutex);
    // What no table uses any more is forgotten rather than read again.
    std::erase_if(cache(), [](const auto& item) { return item.second.users == 0; });
    for (const auto& [key, entry] : cache()) wanted.emplace_back(key, entry.options);
  }
  // Every set first; a failure leaves all of them as they were.
  std::vector<Loaded> loaded;
  loaded.reserve(wanted.size());
  for (const auto& [key, options] : wanted) loaded.push_back(load(options, true));
  std::lock_guard lock(cacheMutex);
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    replaceSharedDictionary(wanted[i].second.dic, loaded[i].folder);
    Entry& entry = cache()[wanted[i].first];  // made again if forgotten meanwhile
    entry.options = wanted[i].second;
    entry.lists = std::move(loaded[i].lists);
  }
  generation.fetch_add(1, std::memory_order_acq_rel);
  return wanted.size();
}

}  // namespace tavrin_sqlite
