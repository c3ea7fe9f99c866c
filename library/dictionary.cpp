#include <cstdlib>
#include <memory>
#include <system_error>

#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "library/dictionary_data.h"
#include "text/codec.h"
#include "text/decoder.h"
#include "text/normalise.h"

namespace tavrin {

Dictionary::Dictionary(std::shared_ptr<const Data> data) : data_(std::move(data)) {}

Dictionary Dictionary::load(const std::filesystem::path& folder) {
  auto data = std::make_shared<Data>();
  LoadReport report = loadDictionary(data->table, folder);
  data->folder = folder;
  data->warnings = std::move(report.warnings);
  return Dictionary(std::move(data));
}

Dictionary Dictionary::empty() {
  auto data = std::make_shared<Data>();
  return Dictionary(std::move(data));
}

Dictionary Dictionary::loadDefault() {
  return load(defaultFolder());
}

std::filesystem::path Dictionary::defaultFolder() {
  return findDictionaryFolder(std::getenv("TAVRIN_DIC"),
                              defaultDictionaryFolders(thisProcessPlaces()));
}

const std::filesystem::path& Dictionary::folder() const {
  return data_->folder;
}

const std::vector<std::string>& Dictionary::warnings() const {
  return data_->warnings;
}

std::string normalise(std::string_view text, Encoding encoding) {
  std::u16string decoded;
  threadDecoder(encoding).decodeAppend(text, decoded);
  normaliseInPlace(decoded);
  return utf16ToUtf8(decoded);
}

bool Dictionary::contains(std::string_view word, Encoding encoding) const {
  std::u16string decoded;
  if (threadDecoder(encoding).decodeAppend(word, decoded) != 0) return false;
  normaliseInPlace(decoded);
  return data_->table.hmx(decoded, wordTag) != 0;
}

}  // namespace tavrin

namespace tavrin {

std::optional<uint64_t> Dictionary::frequency(std::string_view) const {
  throw DictionaryError("Dictionary::frequency: not yet available");
}

uint64_t Dictionary::frequencyTotal() const {
  throw DictionaryError("Dictionary::frequencyTotal: not yet available");
}

Dictionary Dictionary::withWords(std::span<const UserWord>) const {
  throw DictionaryError("Dictionary::withWords: not yet available");
}

Dictionary Dictionary::withoutWords(std::span<const std::string>) const {
  throw DictionaryError("Dictionary::withoutWords: not yet available");
}

Dictionary Dictionary::withWordList(const std::filesystem::path& file) const {
  throw DictionaryError(file.string() + ": Dictionary::withWordList: not yet available");
}

}  // namespace tavrin
