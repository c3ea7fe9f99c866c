/*
 * Obtains the store in two stages: a cached words.dat made for the same inputs is returned at
 * once, otherwise the words of words.txt and then dic.txt are gathered, built into a store and
 * written back. One identity, computed before either stage, serves both the reading and the
 * writing, which ties a cached file to the inputs it was built from.
 */
#include "dictionary/folder_word_store.h"

#include <sys/stat.h>

#include <algorithm>

#include "dictionary/content_hash.h"
#include "dictionary/derived_files.h"
#include "dictionary/word_list.h"
#include "dictionary/word_store_file.h"
#include "dictionary/word_store_lists.h"
#include "tavrin/errors.h"

namespace tavrin {

namespace fs = std::filesystem;

std::shared_ptr<const WordStore> loadFolderWordStore(const FolderWordStoreSource& source,
                                                     std::vector<std::string>& warnings) {
  const fs::path& dicDir = source.dicDir;
  const uint64_t total = source.total;
  const fs::path baseFile = dicDir / kBaseWordsName;
  struct stat info {};
  // Any failure of stat ends here without a warning, not just a missing file.
  if (::stat(baseFile.c_str(), &info) != 0) return nullptr;
  // words.txt is written with the images, so their stamp stands for it; its size catches a file
  // replaced since without reading it (copies keep it, where they need not keep its time).
  const uint64_t facts[] = {static_cast<uint64_t>(info.st_size), total};
  const WordStoreIdentity identity{source.pair, contentHash(facts, sizeof facts, source.inputs)};
  // The first place that yields a store wins; a read with neither store nor fault is passed over
  // silently.
  for (const fs::path& file : readPlaces(dicDir, "words.dat")) {
    WordStoreRead read = readWordStoreFile(file, identity);
    if (read.store) return std::make_shared<const WordStore>(std::move(*read.store));
    if (!read.fault.empty()) {
      warnings.push_back(read.fault + "; it is not used, and the word store is built anew from " +
                         kBaseWordsName + " and dic.txt");
    }
  }

  StoreWordGatherer gatherer;
  try {
    gatherer.addBaseList(readFileBytes(baseFile));
    const fs::path listFile = dicDir / "dic.txt";
    std::error_code ec;
    // With an error code passed, a failed check counts as no list instead of throwing.
    if (fs::exists(listFile, ec)) gatherer.addList(readFileBytes(listFile), Encoding::Gbk);
  } catch (const DictionaryError& e) {
    warnings.push_back(std::string(e.what()) +
                       "; lookups fall back on the dictionary table, which may find texts that "
                       "no list holds");
    return nullptr;
  }
  auto store = std::make_shared<const WordStore>(WordStore::fromWords(gatherer.take(), total));
  // Without a place to write, the store is still returned and merely not kept.
  if (const std::optional<fs::path> place = writePlace(dicDir, "words.dat")) {
    writeWordStoreFile(*store, *place, identity);
  }
  return store;
}

}  // namespace tavrin
