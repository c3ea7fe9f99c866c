#include "sqlite/dictionary_cache.h"

#include <map>
#include <mutex>
#include <string>

namespace tavrin_sqlite {

tavrin::Dictionary sharedDictionary(std::string_view folder, const DictionaryLoader& load) {
  // Keyed by the folder's absolute, normalised path, so "dic", "./dic" and "dic/" share one load.
  std::filesystem::path path =
      folder.empty() ? tavrin::Dictionary::defaultFolder() : std::filesystem::path(folder);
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
