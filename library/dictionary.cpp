#include <algorithm>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "dictionary/files.h"
#include "dictionary/paths.h"
#include "dictionary/word_list.h"
#include "dictionary/word_list_pairs.h"
#include "dictionary/word_list_pieces.h"
#include "dictionary/word_store.h"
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
  data->speech = std::make_shared<SpeechData>(folder);
  data->warnings = std::move(report.warnings);
  data->words = std::make_shared<const LazyWordStore>(std::move(report.wordStore), data->warnings);
  return Dictionary(std::move(data));
}

Dictionary Dictionary::empty() {
  auto data = std::make_shared<Data>();
  // An empty table gets its fast lookup as well, so the result can be queried like a loaded one.
  data->table.buildFastLookup();
  return Dictionary(std::move(data));
}

Dictionary Dictionary::loadDefault() {
  return load(defaultFolder());
}

std::filesystem::path Dictionary::defaultFolder() {
  // getenv() gives NULL when the variable is unset, and that is passed on as it is.
  return findDictionaryFolder(std::getenv("TAVRIN_DIC"),
                              defaultDictionaryFolders(thisProcessPlaces()));
}

const std::filesystem::path& Dictionary::folder() const {
  return data_->folder;
}

const std::vector<std::string>& Dictionary::warnings() const {
  // Once the word store was made, its faults follow the load's warnings.
  if (data_->words != nullptr && data_->words->made()) return data_->words->warnings();
  return data_->warnings;
}

std::string normalise(std::string_view text, Encoding encoding) {
  std::u16string decoded;
  // The count that decodeAppend() returns is ignored, so text with invalid bytes still gives a
  // result, unlike in normalisedWord().
  threadDecoder(encoding).decodeAppend(text, decoded);
  normaliseInPlace(decoded);
  return utf16ToUtf8(decoded);
}

namespace {

// The word normalised as dic.txt's words are; false when its bytes are not valid in the encoding.
bool normalisedWord(std::string_view word, Encoding encoding, std::u16string& out) {
  // decodeAppend() adds to what is there, so the buffer is emptied first. After a false answer it
  // may hold part of the word.
  out.clear();
  if (threadDecoder(encoding).decodeAppend(word, out) != 0) return false;
  normaliseInPlace(out);
  return true;
}

// Caps instead of wrapping: 5,000,000,000 becomes 4,294,967,295, where a bare cast would give
// 705,032,704 and rank the word far too low.
uint32_t clampFrequency(uint64_t frequency) {
  return static_cast<uint32_t>(std::min<uint64_t>(frequency, UINT32_MAX));
}

// The word as the word store looks words up (folded as tokens fold text, trimmed); false when
// its bytes are not valid in the encoding.
bool storeWord(std::string_view word, Encoding encoding, std::u16string& out) {
  std::u16string decoded;
  if (threadDecoder(encoding).decodeAppend(word, decoded) != 0) return false;
  foldWordText(decoded, out);
  return true;
}

// The total the store weighs by: the table's, which every change keeps.
uint64_t totalOf(const DictionaryTable& table) {
  return table.hasFrequencies() ? table.frequencyTotal : 0;
}

using StoreWords = std::vector<std::pair<std::u16string, std::optional<uint32_t>>>;

// The word store of `data`, made from its base's by `change` when first asked for.
void deriveWordStore(Dictionary::Data& data, LazyWordStore::Change change) {
  if (data.words == nullptr) return;
  data.words = std::make_shared<const LazyWordStore>(data.words, std::move(change), data.warnings);
}

// The word store of `data`, or null when it has none (made at the first call).
const WordStore* wordStoreOf(const Dictionary::Data& data) {
  return data.words != nullptr ? data.words->get() : nullptr;
}

// A new dictionary sharing `from`'s images, with `change` applied to its table and the weights and
// fast lookup made anew.
template <typename Change>
Dictionary::Data changed(const Dictionary::Data& from, Change change) {
  // The copy carries the folder and the warnings along, so an edited dictionary still reports
  // those of the one it came from.
  Dictionary::Data data = from;
  change(data.table);
  data.table.weights.build(data.table);
  data.table.buildFastLookup();
  return data;
}

// Logs words added to the dictionary, for their tags (library/user_word_log.h).
template <typename Fill>
void logUserWords(Dictionary::Data& data, Fill fill) {
  auto entry = std::make_shared<UserWordLog>();
  entry->before = data.userWords;
  fill(*entry);
  data.userWords = std::move(entry);
}

// A word to add, checked and normalised.
struct ListWord {
  std::u16string word;
  // Empty when the caller gave no frequency, which addWord() is told as such and not as 0.
  std::optional<uint32_t> frequency;
};

}  // namespace

bool Dictionary::contains(std::string_view word, Encoding encoding) const {
  std::u16string decoded;
  if (const WordStore* store = wordStoreOf(*data_)) {
    return storeWord(word, encoding, decoded) && store->contains(decoded);
  }
  if (!normalisedWord(word, encoding, decoded)) return false;
  return data_->table.hmx(decoded, wordTag) != 0;
}

std::optional<uint64_t> Dictionary::frequency(std::string_view word) const {
  std::u16string decoded;
  if (!data_->table.hasFrequencies()) return std::nullopt;
  if (const WordStore* store = wordStoreOf(*data_)) {
    if (!storeWord(word, Encoding::Utf8, decoded)) return std::nullopt;
    const std::optional<uint32_t> number = store->find(decoded);
    if (!number) return std::nullopt;
    return store->frequencyOf(*number);
  }
  if (!normalisedWord(word, Encoding::Utf8, decoded)) return std::nullopt;
  const int32_t id = data_->table.findNode(decoded, wordTag);
  if (id <= 0) return std::nullopt;
  return data_->table.frequencyOf(id);
}

uint64_t Dictionary::frequencyTotal() const {
  return data_->table.hasFrequencies() ? data_->table.frequencyTotal : 0;
}

Dictionary Dictionary::withWords(std::span<const UserWord> words) const {
  // Every word is checked before any is added, so a bad one leaves nothing half done.
  std::vector<ListWord> list(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!normalisedWord(words[i].word, Encoding::Utf8, list[i].word)) {
      throw DictionaryError("word " + std::to_string(i + 1) + " of " +
                            std::to_string(words.size()) +
                            " is not valid UTF-8; no word was added");
    }
    if (trimSpaces(list[i].word).empty()) {
      throw DictionaryError("word " + std::to_string(i + 1) + " of " +
                            std::to_string(words.size()) + " is blank; no word was added");
    }
    if (words[i].frequency) list[i].frequency = clampFrequency(*words[i].frequency);
  }
  auto data = std::make_shared<Data>(changed(*data_, [&](DictionaryTable& table) {
    for (const ListWord& w : list) table.addWord(w.word, w.frequency);
  }));
  StoreWords added(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    storeWord(words[i].word, Encoding::Utf8, added[i].first);
    added[i].second = list[i].frequency;
  }
  deriveWordStore(*data,
                  [added = std::move(added), total = totalOf(data->table)](const WordStore& base) {
                    return base.withWords(added, kDefaultWordFrequency, total);
                  });
  logUserWords(*data, [&](UserWordLog& log) {
    log.words.reserve(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      log.words.emplace_back(std::move(list[i].word), words[i].tag);
    }
  });
  return Dictionary(std::move(data));
}

Dictionary Dictionary::withoutWords(std::span<const std::string> words) const {
  std::vector<std::u16string> list(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!normalisedWord(words[i], Encoding::Utf8, list[i])) {
      throw DictionaryError("word " + std::to_string(i + 1) + " of " +
                            std::to_string(words.size()) +
                            " is not valid UTF-8; no word was removed");
    }
  }
  auto data = std::make_shared<Data>(changed(*data_, [&](DictionaryTable& table) {
    for (const std::u16string& w : list) table.removeWord(w);
  }));
  std::vector<std::u16string> removed(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) storeWord(words[i], Encoding::Utf8, removed[i]);
  deriveWordStore(*data, [removed = std::move(removed), total = totalOf(data->table)](
                             const WordStore& base) { return base.withoutWords(removed, total); });
  return Dictionary(std::move(data));
}

Dictionary Dictionary::withWordList(const std::filesystem::path& file) const {
  std::string bytes = readFileBytes(file);
  // The words go into the new dictionary's table once the whole list is read: a fault throws
  // before any is added, so the list is added whole or not at all.
  const std::size_t tasks = wordListPieceCount(bytes.size());
  std::vector<std::string> warnings;
  std::vector<std::vector<DictionaryTable::ListedPair>> listed =
      listedPairsOf(bytes, file, tasks, &warnings);
  auto data = std::make_shared<Data>(*data_);
  data->warnings.insert(data->warnings.end(), warnings.begin(), warnings.end());
  DictionaryTable& table = data->table;
  table.addPairs(std::move(listed), tasks);
  table.weights.build(table);
  table.buildFastLookup();
  logUserWords(*data, [&](UserWordLog& log) { log.list = std::move(bytes); });
  // The list was checked whole above; the store takes its words in order, as the table took them,
  // when first asked for.
  deriveWordStore(*data, [log = data->userWords, total = totalOf(table)](const WordStore& base) {
    StoreWords added;
    std::u16string folded;
    readWordList(log->list, Encoding::Gbk,
                 {.onLine =
                      [&](uint32_t, std::u16string_view line) {
                        const WordListEntry entry = parseWordListLine(line);
                        foldWordText(entry.word, folded);
                        if (folded.empty()) return;
                        std::optional<uint32_t> frequency;
                        if (entry.frequency) frequency = clampFrequency(*entry.frequency);
                        added.emplace_back(folded, frequency);
                      },
                  .onInvalidLine = [](uint32_t) {}});
    return base.withWords(added, kDefaultWordFrequency, total);
  });
  return Dictionary(std::move(data));
}

}  // namespace tavrin
