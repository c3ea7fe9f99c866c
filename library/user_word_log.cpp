#include "library/user_word_log.h"

namespace tavrin {

void UserWordLog::addTo(WordTags& tags) const {
  for (const auto& [word, tag] : words) tags.add(word, tag);
  if (!list.empty()) tags.addUserList(list);
}

const WordTags& UserWordLog::tags() const {
  std::call_once(once_, [this] {
    // The entries back to the first, applied oldest first: one pass, however long the chain.
    std::vector<const UserWordLog*> chain;
    for (const UserWordLog* e = this; e != nullptr; e = e->before.get()) chain.push_back(e);
    auto tags = std::make_unique<WordTags>();
    for (auto e = chain.rbegin(); e != chain.rend(); ++e) (*e)->addTo(*tags);
    built_ = std::move(tags);
  });
  return *built_;
}

}  // namespace tavrin
