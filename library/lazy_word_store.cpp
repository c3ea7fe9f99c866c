#include "library/lazy_word_store.h"

#include <utility>

namespace tavrin {

LazyWordStore::LazyWordStore(FolderWordStoreSource source, std::vector<std::string> warnings)
    : source_(std::move(source)), warnings_(std::move(warnings)) {}

LazyWordStore::LazyWordStore(std::shared_ptr<const LazyWordStore> base, Change change,
                             std::vector<std::string> warnings)
    : base_(std::move(base)), change_(std::move(change)), warnings_(std::move(warnings)) {}

const WordStore* LazyWordStore::get() const {
  // A throw (out of memory) leaves the flag unset, so that the next call tries again.
  std::call_once(once_, [this] { make(); });
  return store_.get();
}

void LazyWordStore::make() const {
  std::vector<std::string> faults;
  std::shared_ptr<const WordStore> store;
  if (source_) {
    store = loadFolderWordStore(*source_, faults);
  } else if (const WordStore* base = base_->get()) {
    store = std::make_shared<const WordStore>(change_(*base));
    faults = base_->faults_;
  }
  warnings_.insert(warnings_.end(), faults.begin(), faults.end());
  faults_ = std::move(faults);
  store_ = std::move(store);
  made_.store(true, std::memory_order_release);
}

}  // namespace tavrin
