#include "sqlite/dictionary_cache.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dictionary/paths.h"

namespace tavrin_sqlite {

std::filesystem::path extensionDictionaryFolder() {
  // The program that loaded the extension (sqlite3, python3) says nothing about where tavrin is;
  // the extension's own file does, so its folders come first.
  const tavrin::DictionaryPlaces places = tavrin::thisProcessPlaces();
  std::vector<std::filesystem::path> folders;
  if (!places.libraryDir.empty()) {
    folders.push_back(places.libraryDir / places.libraryToDictionary);
    folders.push_back(places.libraryDir / ".." / "bin" / "dic");
  }
  for (std::filesystem::path& folder : tavrin::defaultDictionaryFolders(places)) {
    folders.push_back(std::move(folder));
  }
  return tavrin::findDictionaryFolder(std::getenv("TAVRIN_DIC"), folders);
}

tavrin::Dictionary sharedDictionary(std::string_view folder, const DictionaryLoader& load) {
  // Keyed by the folder's absolute, normalised path, so "dic", "./dic" and "dic/" share one load.
  std::filesystem::path path =
      folder.empty() ? extensionDictionaryFolder() : std::filesystem::path(folder);
  std::error_code error;
  std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
  if (error) key = std::filesystem::absolute(path, error).lexically_normal();
  // "dic/" is the folder "dic" too.
  if (!key.has_filename() && key.has_relative_path()) key = key.parent_path();

  static std::mutex mutex;
  static std::map<std::string, tavrin::Dictionary> loaded;
  {
    std::lock_guard lock(mutex);
    auto found = loaded.find(key.string());
    if (found != loaded.end()) return found->second;
  }
  // Outside the lock: a load that takes long must not stop the connections that want other
  // folders, or the ones already loaded.
  tavrin::Dictionary dictionary = load ? load(path) : tavrin::Dictionary::load(path);
  std::lock_guard lock(mutex);
  return loaded.emplace(key.string(), std::move(dictionary)).first->second;
}

}  // namespace tavrin_sqlite
