// What a tavrin::Dictionary shares between its copies: the loaded table, the word store, where
// they came from and what the load warned about. Internal to the library.
//
// Ownership: held through shared_ptr<const Data> by every Dictionary copy and every Segmenter.
// Thread safety: immutable once built (the word store is made once, under its own guard); any
// number of threads may read it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dictionary/table.h"
#include "library/lazy_word_store.h"
#include "library/speech_data.h"
#include "library/user_word_log.h"
#include "tavrin/tavrin.h"

namespace tavrin {

struct Dictionary::Data {
  DictionaryTable table;
  // The texts of every word the lists hold (dictionary/word_store.h), which answer contains() and
  // frequency(), made when first asked for (library/lazy_word_store.h); null for a dictionary
  // without a folder, and its store null for a folder without words.txt, whose words only the
  // table tells apart.
  std::shared_ptr<const LazyWordStore> words;
  std::filesystem::path folder;
  std::vector<std::string> warnings;
  // The folder's tags, model of parts of speech and IDF table, read when first needed; shared by
  // the dictionaries derived from this one.
  std::shared_ptr<SpeechData> speech = std::make_shared<SpeechData>(std::filesystem::path());
  // The words added after the load (withWords, withWordList) with their tags, asked before the
  // folder's; null while none was added.
  std::shared_ptr<const UserWordLog> userWords;
};

}  // namespace tavrin
