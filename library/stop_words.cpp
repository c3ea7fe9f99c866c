// tavrin::StopWords: reading a stop-word list into the set that the token pass uses
// (segmenter/stop_words.h).
#include "dictionary/word_list.h"
#include "library/stop_words_data.h"
#include "text/codec.h"
#include "text/token_fold.h"

namespace tavrin {

namespace {

// Strips spaces, tabs and ideographic spaces from both ends only, so " in fact " becomes "in fact"
// with its inner space kept. The result is a view into the caller's text.
std::u16string_view trimmed(std::u16string_view word) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; };
  while (!word.empty() && blank(word.front())) word.remove_prefix(1);
  while (!word.empty() && blank(word.back())) word.remove_suffix(1);
  return word;
}

// Folds `line` and adds it to `words`; false when it is not valid UTF-8.
bool addWord(std::string_view line, std::vector<std::u16string>& words) {
  std::optional<std::u16string> decoded = utf8ToUtf16Strict(line);
  if (!decoded) return false;
  const std::u16string_view word = trimmed(*decoded);
  // A blank entry counts as success and adds nothing, so empty lines in a list are harmless.
  if (word.empty()) return true;
  std::u16string folded;
  foldForTokensInto(word, folded);
  words.push_back(std::move(folded));
  return true;
}

std::shared_ptr<const StopWords> made(std::vector<std::u16string> words) {
  auto data = std::make_unique<StopWords::Data>(StopWords::Data{StopWordSet(std::move(words))});
  return std::make_shared<const StopWords>(std::move(data));
}

}  // namespace

StopWords::StopWords(std::unique_ptr<const Data> data) : data_(std::move(data)) {}
// Defaulted here, where Data is a complete type, because the deleter of data_ needs that.
StopWords::~StopWords() = default;

std::shared_ptr<const StopWords> StopWords::load(const std::filesystem::path& file) {
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) {
    throw Error(file.string() + ": is a folder, not a stop-word list of one word a line");
  }
  // As every word list is read: a regular file only (a FIFO would wait for a writer, a device
  // give bytes without end) of a bounded size.
  std::string bytes;
  try {
    bytes = readFileBytes(file, "a stop-word list", "cannot read the stop-word list");
  } catch (const DictionaryError& e) {
    throw Error(e.what());
  }
  std::string_view rest(bytes);
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  std::vector<std::u16string> words;
  for (std::size_t line = 1; !rest.empty(); ++line) {
    const std::size_t end = rest.find_first_of("\r\n");
    const std::string_view text = rest.substr(0, end);
    if (!addWord(text, words)) {
      throw Error(file.string() + ": line " + std::to_string(line) +
                  " of the stop-word list is not valid UTF-8; save the list as UTF-8");
    }
    if (end == std::string_view::npos) break;
    const std::size_t next = rest.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
    rest.remove_prefix(next);
  }
  return made(std::move(words));
}

std::shared_ptr<const StopWords> StopWords::fromWords(const std::vector<std::string>& list) {
  std::vector<std::u16string> words;
  for (const std::string& word : list) {
    if (!addWord(word, words)) throw Error("the stop word \"" + word + "\" is not valid UTF-8");
  }
  return made(std::move(words));
}

bool StopWords::contains(std::string_view word) const {
  std::optional<std::u16string> decoded = utf8ToUtf16Strict(word);
  // A word that is not valid UTF-8 gives false rather than an error.
  return decoded && data_->set.contains(*decoded);
}

std::size_t StopWords::size() const {
  return data_->set.size();
}

}  // namespace tavrin
