#include "sqlite/dictionary_cache.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

namespace tavrin_sqlite {

tavrin::Dictionary sharedDictionary(std::string_view folder) {
  // Keyed by the folder's absolute, normalised path, so "dic" and "./dic" share one load.
  std::filesystem::path path =
      folder.empty() ? tavrin::Dictionary::defaultFolder() : std::filesystem::path(folder);
  std::error_code error;
  std::filesystem::path key = std::filesystem::weakly_canonical(path, error);
  if (error) key = std::filesystem::absolute(path, error).lexically_normal();

  static std::mutex mutex;
  static std::map<std::string, tavrin::Dictionary> loaded;
  // Held while loading too: two tables opened at once must not load the same folder twice.
  std::lock_guard lock(mutex);
  auto found = loaded.find(key.string());
  if (found != loaded.end()) return found->second;
  tavrin::Dictionary dictionary = tavrin::Dictionary::load(path);
  loaded.emplace(key.string(), dictionary);
  return dictionary;
}

}  // namespace tavrin_sqlite
