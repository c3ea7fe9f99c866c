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
  // Beside the executable first, so that a build tree or an unpacked folder uses its own
  // dictionary; then the data folder of the prefix the executable was installed into (wherever
  // that prefix was moved); then the folder this library was configured to install it in.
  std::error_code ec;
  try {
    const std::filesystem::path exe = executableDir();
    for (const std::filesystem::path& folder :
         {exe / "dic", exe.parent_path() / "share" / "tavrin" / "dic"}) {
      if (std::filesystem::exists(folder / "m.dat", ec)) return folder;
    }
  } catch (const std::exception&) {
    // No executable folder to look in (an unusual /proc); the installed folder is the answer.
  }
  return std::filesystem::path(TAVRIN_INSTALLED_DIC_DIR);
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
