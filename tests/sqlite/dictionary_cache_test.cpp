// The extension's cache of loaded dictionaries, with loaders that stand in for
// tavrin::Dictionary::load and count their calls.
#include "sqlite/dictionary_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrin_sqlite {
namespace {

// Folders that no other test names, so that the process-wide cache starts without them.
std::string folder(const char* name) {
  return "/tavrin-cache-test/" + std::string(name);
}

TEST(DictionaryCache, LoadsEachFolderOnceAndRetriesFailures) {
  std::vector<std::string> calls;
  bool fail = true;
  const DictionaryLoader load = [&](const std::filesystem::path& path) {
    calls.push_back(path.string());
    if (fail) throw tavrin::DictionaryError(path.string() + ": not yet");
    return tavrin::Dictionary::empty();
  };
  EXPECT_THROW(sharedDictionary(folder("retried"), load), tavrin::DictionaryError);
  fail = false;
  sharedDictionary(folder("retried"), load);
  // The same folder by another spelling finds the load.
  sharedDictionary(folder("./retried/"), load);
  sharedDictionary(folder("x/../retried"), load);
  EXPECT_EQ(calls, (std::vector<std::string>{folder("retried"), folder("retried")}));
}

// No lock is held during a load: here a load asks the cache for another folder meanwhile, as
// another connection would, and gets it instead of waiting for the first load to end.
TEST(DictionaryCache, OtherFoldersAreServedWhileOneLoads) {
  std::vector<std::string> order;
  const DictionaryLoader load = [&](const std::filesystem::path& path) {
    order.push_back("start " + path.filename().string());
    if (path.filename() == "slow") {
      const DictionaryLoader inner = [&](const std::filesystem::path& p) {
        order.push_back("load " + p.filename().string());
        return tavrin::Dictionary::empty();
      };
      sharedDictionary(folder("other"), inner);
    }
    order.push_back("end " + path.filename().string());
    return tavrin::Dictionary::empty();
  };
  sharedDictionary(folder("slow"), load);
  EXPECT_EQ(order, (std::vector<std::string>{"start slow", "load other", "end slow"}));
}

}  // namespace
}  // namespace tavrin_sqlite
