// The word store of a dictionary (dictionary/word_store.h), made when first asked for: a load
// reads no words.dat and builds nothing, since only contains(), frequency() and lookups need the
// store, and segmenting never does. A dictionary loaded from a folder has one whose store comes
// from the folder (dictionary/folder_word_store.h); one made from another by withWords,
// withoutWords or withWordList has one that applies its change to the other's store, which it
// shares and makes first when needed. The faults met while making the store (a damaged words.dat,
// an unreadable words.txt) join the dictionary's warnings once it is made. Internal to the library.
//
// Ownership: held through shared_ptr by a Dictionary's data; a derived one holds its base's until
// its own store is made, and then lets it go, so that a long run of changes keeps only the stores
// of the dictionaries still alive. Thread safety: any number of threads may ask at once; the
// first makes the store (std::call_once) while the others wait, and then all read it.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "dictionary/folder_word_store.h"
#include "dictionary/word_store.h"

namespace tavrin {

class LazyWordStore {
 public:
  using Change = std::function<WordStore(const WordStore&)>;

  // The store of a folder; `warnings` are the load's, which the store's faults follow.
  LazyWordStore(FolderWordStoreSource source, std::vector<std::string> warnings);
  // `base`'s store with `change` applied (none when base has none); `warnings` are the new
  // dictionary's.
  LazyWordStore(std::shared_ptr<const LazyWordStore> base, Change change,
                std::vector<std::string> warnings);

  // The store, made at the first call; null when there is none (a folder without words.txt).
  const WordStore* get() const;
  // Whether the store was made; then warnings() holds its faults too.
  bool made() const { return made_.load(std::memory_order_acquire); }
  // The dictionary's warnings and, once the store was made, the faults met making it.
  const std::vector<std::string>& warnings() const { return warnings_; }

 private:
  void makeOnce() const;
  void make() const;
  // The base while the store is not made yet, else null.
  std::shared_ptr<const LazyWordStore> pendingBase() const;

  std::optional<FolderWordStoreSource> source_;
  mutable std::mutex baseMutex_;  // guards base_, which other threads' get() walks
  mutable std::shared_ptr<const LazyWordStore> base_;  // let go once the store is made
  mutable Change change_;                              // used and let go by make() alone
  mutable std::once_flag once_;
  mutable std::atomic<bool> made_{false};
  mutable std::shared_ptr<const WordStore> store_;
  mutable std::vector<std::string> faults_;    // the store's own, passed on to derived ones
  mutable std::vector<std::string> warnings_;  // written before made_ is set, then left alone
};

}  // namespace tavrin
