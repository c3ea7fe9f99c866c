// Parts of speech and keywords for Python: _tavrin.Tagger and _tavrin.KeywordExtractor, over
// tavrin/keywords.h. The package's tavrin.posseg and tavrin.analyse give them jieba's shapes.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bindings.h"
#include "tavrin/keywords.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

// The UTF-8 of a str (kept by the str itself, so nothing is copied).
std::string_view utf8Of(const py::str& text) {
  // The view stays valid only as long as the str does, so the caller has to keep its reference. A
  // str with a lone surrogate has no UTF-8 form, and the error CPython sets for it is passed on.
  Py_ssize_t size = 0;
  const char* data = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (data == nullptr) throw py::error_already_set();
  return {data, static_cast<std::size_t>(size)};
}

// With "replace", bytes that are not valid UTF-8 become U+FFFD instead of raising. The decoder
// returns a new reference, so the result takes it over without adding another.
py::str strOf(std::string_view s) {
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
  if (o == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(o);
}

struct PyTagger {
  explicit PyTagger(py::object dictionaryObject)
      : dictionary(std::move(dictionaryObject)), tagger(dictionary.cast<const Dictionary&>()) {}

  // Must stay declared before tagger: the constructor builds tagger from this member, and members
  // are destroyed in reverse order, so the dictionary also outlives the tagger.
  py::object dictionary;
  Tagger tagger;
  // Scratch that each run() refills and then reads back while it builds the list.
  std::vector<TaggedWord> words;
  // The str of each tag, made once: tags are few and point into the dictionary's data.
  std::unordered_map<const char*, py::str> tagStrings;
  std::mutex mutex;

  // The key is the tag's address, not its letters, so a lookup never compares text. Equal tags at
  // two addresses simply get two equal strs. The returned reference stays valid as the map grows,
  // because rehashing an unordered_map does not move its elements.
  const py::str& tagString(std::string_view tag) {
    auto found = tagStrings.find(tag.data());
    if (found == tagStrings.end()) found = tagStrings.emplace(tag.data(), strOf(tag)).first;
    return found->second;
  }

  // [(word, tag), ...] or [(word, start, end), ...] in characters.
  py::list run(const py::str& text, bool hmm, bool tags, bool spans) {
    // Points into text, which the caller holds for the whole call, so the bytes stay in place
    // while the GIL is released.
    const std::string_view input = utf8Of(text);
    std::lock_guard lock(mutex);
    {
      py::gil_scoped_release release;
      if (tags) {
        tagger.tag(input, words, hmm);
      } else {
        tagger.cut(input, words, hmm);
      }
    }
    // Created at full length with empty slots, each filled exactly once below. If a conversion
    // throws halfway, the list is freed with the remaining slots still empty, which CPython
    // allows.
    py::list out(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
      const TaggedWord& w = words[i];
      PyObject* item = nullptr;
      // spans is tested before tags and would win if both were set. With neither, the items are
      // plain strs.
      if (spans) {
        // PyTuple_Pack takes its own references, so the temporary objects may go away at the end
        // of the statement.
        item = PyTuple_Pack(3, strOf(w.word).ptr(), py::int_(w.charStart).ptr(),
                            py::int_(w.charEnd).ptr());
      } else if (tags) {
        item = PyTuple_Pack(2, strOf(w.word).ptr(), tagString(w.tag).ptr());
      } else {
        // release() hands the only reference over to item, since the list takes ownership of it
        // below.
        item = strOf(w.word).release().ptr();
      }
      if (item == nullptr) throw py::error_already_set();
      // Steals the reference to item, so it must not be released again here.
      PyList_SET_ITEM(out.ptr(), static_cast<Py_ssize_t>(i), item);
    }
    return out;
  }
};

struct PyKeywordExtractor {
  explicit PyKeywordExtractor(py::object dictionaryObject)
      : dictionary(std::move(dictionaryObject)), extractor(dictionary.cast<const Dictionary&>()) {}

  // Declared before extractor for the same reason as in PyTagger: the constructor reads this
  // member to build it.
  py::object dictionary;
  KeywordExtractor extractor;
  std::mutex mutex;

  py::list run(const py::str& text, std::size_t count, const std::vector<std::string>& allowed,
               bool withTags, bool textRank) {
    const std::string_view input = utf8Of(text);
    KeywordOptions options;
    options.count = count;
    options.allowedTags = allowed;
    options.withTags = withTags;
    // A local, not a member as in PyTagger, so the list below is built from data that no other
    // call can touch.
    std::vector<Keyword> keywords;
    {
      std::lock_guard lock(mutex);
      py::gil_scoped_release release;
      keywords = textRank ? extractor.textRank(input, options) : extractor.tfidf(input, options);
    }
    py::list out;
    // The tuple has three parts whatever withTags says; that flag goes only to the extractor.
    for (const Keyword& k : keywords)
      out.append(py::make_tuple(strOf(k.word), strOf(k.tag), k.weight));
    return out;
  }
};

}  // namespace

// tag, cut and spans are one run() with different flags: (tags, spans) is (true, false), (false,
// false) and (false, true). In the same way, tfidf and text_rank differ only in the last argument
// of their run().
void bindTagger(py::module_& m) {
  py::class_<PyTagger>(m, "Tagger",
                       "Words and their parts of speech as jieba.posseg gives them. Python "
                       "threads may share one (calls take turns).")
      .def(py::init<py::object>(), py::arg("dictionary"))
      .def_readonly("dictionary", &PyTagger::dictionary)
      .def(
          "tag",
          [](PyTagger& self, const py::str& text, bool hmm) {
            return self.run(text, hmm, true, false);
          },
          py::arg("text"), py::arg("hmm") = true, "[(word, tag), ...] of the text, in order.")
      .def(
          "cut",
          [](PyTagger& self, const py::str& text, bool hmm) {
            return self.run(text, hmm, false, false);
          },
          py::arg("text"), py::arg("hmm") = true, "The words as jieba.cut gives them.")
      .def(
          "spans",
          [](PyTagger& self, const py::str& text, bool hmm) {
            return self.run(text, hmm, false, true);
          },
          py::arg("text"), py::arg("hmm") = true,
          "[(word, start, end), ...] of jieba.cut's words, in characters.");

  py::class_<PyKeywordExtractor>(m, "KeywordExtractor",
                                 "jieba.analyse's TF-IDF and TextRank keywords.")
      .def(py::init<py::object>(), py::arg("dictionary"))
      .def_readonly("dictionary", &PyKeywordExtractor::dictionary)
      .def(
          "set_idf_file",
          [](PyKeywordExtractor& self, const std::filesystem::path& file) {
            std::lock_guard lock(self.mutex);
            // The path comes through pybind11's filesystem caster, so Python may pass a str or a
            // pathlib.Path.
            self.extractor.setIdfFile(file);
          },
          py::arg("path"))
      .def(
          "add_stop_words",
          [](PyKeywordExtractor& self, const std::filesystem::path& file) {
            std::lock_guard lock(self.mutex);
            self.extractor.addStopWords(file);
          },
          py::arg("path"))
      .def(
          "add_stop_word",
          [](PyKeywordExtractor& self, const std::string& word) {
            std::lock_guard lock(self.mutex);
            self.extractor.addStopWord(word);
          },
          py::arg("word"))
      .def(
          "tfidf",
          [](PyKeywordExtractor& self, const py::str& text, std::size_t count,
             const std::vector<std::string>& allowed,
             bool withTags) { return self.run(text, count, allowed, withTags, false); },
          py::arg("text"), py::arg("count") = 20, py::arg("allowed") = std::vector<std::string>(),
          py::arg("with_tags") = false, "[(word, tag, weight), ...], the heaviest first.")
      .def(
          "text_rank",
          [](PyKeywordExtractor& self, const py::str& text, std::size_t count,
             const std::vector<std::string>& allowed,
             bool withTags) { return self.run(text, count, allowed, withTags, true); },
          py::arg("text"), py::arg("count") = 20, py::arg("allowed") = std::vector<std::string>(),
          py::arg("with_tags") = false, "[(word, tag, weight), ...], the heaviest first.");
  // Evaluated once, while the module is being set up, so that Python code can read the default
  // list without making an extractor.
  m.attr("keyword_stop_words") = defaultKeywordStopWords();
}

}  // namespace tavrin::python
