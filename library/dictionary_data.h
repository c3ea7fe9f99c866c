// What a tavrin::Dictionary shares between its copies: the loaded table, where it came from and
// what the load warned about. Internal to the library.
//
// Ownership: held through shared_ptr<const Data> by every Dictionary copy and every Segmenter.
// Thread safety: immutable once built; any number of threads may read it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dictionary/table.h"
#include "tavrin/tavrin.h"

namespace tavrin {

struct Dictionary::Data {
  DictionaryTable table;
  std::filesystem::path folder;
  std::vector<std::string> warnings;
};

}  // namespace tavrin
