#include "sqlite/dictionary_cache.h"

#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin_sqlite {

namespace {

// The folder of the file that holds this code: the extension's own .so, with links resolved.
std::filesystem::path extensionDir() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<const void*>(&extensionDir), &info) == 0 || !info.dli_fname) {
    return {};
  }
  std::error_code error;
  std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::filesystem::path() : file.parent_path();
}

}  // namespace

std::filesystem::path extensionDictionaryFolder() {
  const char* environment = std::getenv("TAVRIN_DIC");
  if (environment != nullptr && *environment != '\0') return environment;
  // The program that loaded the extension (sqlite3, python3) says nothing about where tavrin is;
  // the extension's own file does, so its folders come first: installed (LIBDIR/../share) and in
  // a build tree (lib/ beside bin/dic).
  const std::filesystem::path own = extensionDir();
  std::string tried;
  if (!own.empty()) {
    for (const char* relative : {"../share/tavrin/dic", "../bin/dic"}) {
      const std::filesystem::path folder = (own / relative).lexically_normal();
      std::error_code error;
      if (std::filesystem::is_regular_file(folder / "m.dat", error)) return folder;
      tried += folder.string() + ", ";
    }
  }
  try {
    return tavrin::Dictionary::defaultFolder();
  } catch (const tavrin::DictionaryError& e) {
    // The library's message lists its own folders; the extension's come first in it.
    std::string message = e.what();
    constexpr std::string_view kList = "folders holds m.dat: ";
    const std::size_t at = message.find(kList);
    if (at == std::string::npos || tried.empty()) throw;
    message.insert(at + kList.size(), tried);
    throw tavrin::DictionaryError(message);
  }
}

namespace {

// The folder that `folder` names (the default one when empty), and its cache key: the absolute,
// normalised path, so "dic", "./dic" and "dic/" share one load.
std::pair<std::filesystem::path, std::string> folderAndKey(std::string_view folder) {
  std::filesystem::path path =
      folder.empty() ? extensionDictionaryFolder() : std::filesystem::path(folder);
  std::error_code error;
  std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
  if (error) key = std::filesystem::absolute(path, error).lexically_normal();
  // "dic/" is the folder "dic" too.
  if (!key.has_filename() && key.has_relative_path()) key = key.parent_path();
  return {path, key.string()};
}

std::mutex mutex;
std::map<std::string, tavrin::Dictionary>& loaded() {
  static std::map<std::string, tavrin::Dictionary> dictionaries;
  return dictionaries;
}

}  // namespace

tavrin::Dictionary sharedDictionary(std::string_view folder, const DictionaryLoader& load) {
  const auto [path, key] = folderAndKey(folder);
  {
    std::lock_guard lock(mutex);
    auto found = loaded().find(key);
    if (found != loaded().end()) return found->second;
  }
  // Outside the lock: a load that takes long must not stop the connections that want other
  // folders, or the ones already loaded.
  tavrin::Dictionary dictionary = load ? load(path) : tavrin::Dictionary::load(path);
  std::lock_guard lock(mutex);
  return loaded().emplace(key, std::move(dictionary)).first->second;
}

tavrin::Dictionary loadDictionaryAgain(std::string_view folder) {
  return tavrin::Dictionary::load(folderAndKey(folder).first);
}

void replaceSharedDictionary(std::string_view folder, const tavrin::Dictionary& dictionary) {
  const std::string key = folderAndKey(folder).second;
  std::lock_guard lock(mutex);
  loaded().insert_or_assign(key, dictionary);
}

}  // namespace tavrin_sqlite
