// The data of parts of speech and keywords of a dictionary folder: the words' tags (tags.txt, with
// the tags of the folder's dic.txt over them), the character model of parts of speech
// (pos_model.txt) and the IDF table of keywords (idf.txt). Each is read when first asked for, since
// most users of a dictionary never tag, and then kept. Internal to the library.
//
// Ownership: held through shared_ptr by a Dictionary's data and by every dictionary derived from
// it. Thread safety: the first readers of a part wait for one of them to read it (std::call_once);
// then any number of threads may read it.
#pragma once

#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dictionary/word_tags.h"
#include "segmenter/pos_model.h"

namespace tavrin {

// A hash of text that finds a std::string key by a std::string_view, without making a string.
struct TextKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// jieba's IDF table: each word's inverse document frequency, and the median for the others.
struct IdfTable {
  std::unordered_map<std::string, double, TextKeyHash, std::equal_to<>> idf;  // by UTF-8
  double median = 0;

  // From `word idf` lines; throws DictionaryError naming the file and the line.
  static IdfTable read(std::string_view bytes, const std::filesystem::path& file);
};

class SpeechData {
 public:
  explicit SpeechData(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The tags and the model; the model is null for a dictionary without a folder. Throw
  // DictionaryError when a file is missing or damaged (again at every call).
  const WordTags& tags();
  const PosModel* model();
  const IdfTable& idf();

 private:
  void readTags();
  std::filesystem::path folder_;
  std::once_flag tagsOnce_;
  std::exception_ptr tagsError_;
  WordTags tags_;
  std::unique_ptr<PosModel> model_;
  std::once_flag idfOnce_;
  std::exception_ptr idfError_;
  IdfTable idf_;
};

}  // namespace tavrin
