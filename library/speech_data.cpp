/*
 * Loads the speech and keyword data of a dictionary folder on first use and keeps the outcome,
 * good or bad. Tags and model share one once-flag and one stored error, so a failure in either is
 * thrown from both getters; the IDF table has its own pair and can load when they fail. An empty
 * folder path reads nothing and leaves empty tables and a null model.
 */
#include "library/speech_data.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "dictionary/word_list.h"
#include "tavrin/errors.h"

namespace tavrin {

namespace {

// The file's bytes, or a DictionaryError that says which file the folder lacks and what to do.
std::string readDataFile(const std::filesystem::path& file, std::string_view neededFor) {
  // With an error code the check does not throw, so a path that cannot be examined is reported as
  // missing too.
  std::error_code error;
  if (!std::filesystem::exists(file, error)) {
    throw DictionaryError(file.string() + ": missing; " + std::string(neededFor) +
                          " need it: copy it from the dic folder of a tavrin build (or of the "
                          "tavrin-dic package) into the dictionary folder");
  }
  return readFileBytes(file);
}

}  // namespace

IdfTable IdfTable::read(std::string_view bytes, const std::filesystem::path& file) {
  IdfTable table;
  std::vector<double> values;
  std::size_t at = 0;
  uint32_t lineNumber = 0;
  if (bytes.starts_with("\xEF\xBB\xBF")) at = 3;
  while (at < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty()) continue;
    // Splits at the last space, so a word may hold spaces itself: "New York 7.5" gives "New York"
    // and 7.5. A tab alone does not separate.
    const std::size_t space = line.rfind(' ');
    double value = 0;
    const char* first = space == std::string_view::npos ? nullptr : line.data() + space + 1;
    const char* last = line.data() + line.size();
    if (first == nullptr || space == 0 || std::from_chars(first, last, value).ptr != last) {
      throw DictionaryError(file.string() + ":" + std::to_string(lineNumber) +
                            ": not `word idf` (a word, a space and a number)");
    }
    // A word given twice keeps its later value.
    table.idf[std::string(line.substr(0, space))] = value;
  }
  // Taken from the finished table, so a repeated word counts once in the median.
  values.reserve(table.idf.size());
  for (const auto& [word, value] : table.idf) values.push_back(value);
  if (!values.empty()) {
    // jieba's median: the middle of the values sorted, the upper one of an even count.
    std::nth_element(values.begin(),
                     values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    table.median = values[values.size() / 2];
  }
  return table;
}

void SpeechData::readTags() {
  if (folder_.empty()) return;
  tags_.addTagList(readDataFile(folder_ / "tags.txt", "parts of speech"), folder_ / "tags.txt");
  const std::filesystem::path list = folder_ / "dic.txt";
  std::error_code error;
  // Unlike the other two files, this one may be absent.
  if (std::filesystem::exists(list, error)) tags_.addUserList(readFileBytes(list));
  const std::filesystem::path modelFile = folder_ / "pos_model.txt";
  model_ = std::make_unique<PosModel>(
      PosModel::read(readDataFile(modelFile, "parts of speech"), modelFile));
}

const WordTags& SpeechData::tags() {
  std::call_once(tagsOnce_, [this] {
    try {
      readTags();
    } catch (...) {
      // Kept instead of leaving call_once, which would count the call as not done and run
      // readTags() again over half-filled tags_.
      tagsError_ = std::current_exception();
    }
  });
  if (tagsError_) std::rethrow_exception(tagsError_);
  return tags_;
}

const PosModel* SpeechData::model() {
  // Called for its loading and its exception; model_ is set only in there.
  tags();
  return model_.get();
}

const IdfTable& SpeechData::idf() {
  std::call_once(idfOnce_, [this] {
    try {
      if (!folder_.empty()) {
        const std::filesystem::path file = folder_ / "idf.txt";
        idf_ = IdfTable::read(readDataFile(file, "keywords"), file);
      }
    } catch (...) {
      idfError_ = std::current_exception();
    }
  });
  if (idfError_) std::rethrow_exception(idfError_);
  return idf_;
}

}  // namespace tavrin
