#include "library/lazy_word_store.h"

#include <utility>

namespace tavrin {

LazyWordStore::LazyWordStore(FolderWordStoreSource source, std::vector<std::string> warnings)
    : source_(std::move(source)), warnings_(std::move(warnings)) {}

LazyWordStore::LazyWordStore(std::shared_ptr<const LazyWordStore> base, Change change,
                             std::vector<std::string> warnings)
    : base_(std::move(base)), change_(std::move(change)), warnings_(std::move(warnings)) {}

const WordStore* LazyWordStore::get() const {
  if (!made()) {
    // The bases not made yet first, the oldest first, so that each finds its own base made: a
    // long run of changes is made in a loop, not by a recursion as deep as the run.
    std::vector<std::shared_ptr<const LazyWordStore>> pending;
    for (auto at = pendingBase(); at != nullptr; at = at->pendingBase()) pending.push_back(at);
    for (auto at = pending.rbegin(); at != pending.rend(); ++at) (*at)->makeOnce();
  }
  makeOnce();
  return store_.get();
}

void LazyWordStore::makeOnce() const {
  // A throw (out of memory) leaves the flag unset, so that the next call tries again.
  std::call_once(once_, [this] { make(); });
}

std::shared_ptr<const LazyWordStore> LazyWordStore::pendingBase() const {
  const std::lock_guard lock(baseMutex_);
  return base_;
}

void LazyWordStore::make() const {
  std::vector<std::string> faults;
  std::shared_ptr<const WordStore> store;
  if (source_) {
    store = loadFolderWordStore(*source_, faults);
  } else {
    // change_ is written only here, below; base_ is read by other threads' pendingBase().
    const std::shared_ptr<const LazyWordStore> base = pendingBase();
    base->makeOnce();
    if (const WordStore* from = base->store_.get()) {
      store = std::make_shared<const WordStore>(change_(*from));
      faults = base->faults_;
    }
  }
  warnings_.insert(warnings_.end(), faults.begin(), faults.end());
  faults_ = std::move(faults);
  store_ = std::move(store);
  {
    const std::lock_guard lock(baseMutex_);
    base_.reset();
    change_ = nullptr;
  }
  made_.store(true, std::memory_order_release);
}

}  // namespace tavrin
