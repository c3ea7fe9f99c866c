// What a tavrin::Dictionary shares between its copies: the loaded table, the word store, where
// they came from and what the load warned about. Internal to the library.
//
// Ownership: held through shared_ptr<const Data> by every Dictionary copy and every Segmenter.
// Thread safety: immutable once built; any number of threads may read it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/table.h"
#include "dictionary/word_store.h"
#include "tavrin/tavrin.h"

namespace tavrin {

struct Dictionary::Data {
  DictionaryTable table;
  // The texts of every word the lists hold (dictionary/word_store.h), which answer contains() and
  // frequency(); null for a folder without words.txt, whose words only the table tells apart.
  std::shared_ptr<const WordStore> words;
  std::filesystem::path folder;
  std::vector<std::string> warnings;
};

}  // namespace tavrin
