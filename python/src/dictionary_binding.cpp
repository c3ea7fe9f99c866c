#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bindings.h"
#include "text_input.h"

namespace py = pybind11;

namespace tavrin::python {

void bindDictionary(py::module_& m) {
  py::class_<Dictionary>(m, "Dictionary",
                         "A loaded dictionary folder (m.dat, key.dat and the user's dic.txt). "
                         "Read-only once loaded: any number of segmenters and threads share it.")
      .def(py::init([](const std::optional<std::filesystem::path>& folder) {
             if (!folder) return Dictionary::empty();
             py::gil_scoped_release release;
             return Dictionary::load(*folder);
           }),
           py::arg("folder"),
           "Loads the folder; None makes a dictionary without words. Raises DictionaryError.")
      .def(py::init<const Dictionary&>(), py::arg("dictionary"),
           "The same dictionary (a copy shares its tables).")
      .def(
          "with_words",
          [](const Dictionary& d, const std::vector<py::tuple>& words) {
            std::vector<UserWord> list;
            list.reserve(words.size());
            for (const py::tuple& w : words) {
              if (w.size() != 3) throw py::value_error("each word is (word, frequency, tag)");
              UserWord& u = list.emplace_back();
              u.word = w[0].cast<std::string>();
              if (!w[1].is_none()) {
                const auto f = w[1].cast<int64_t>();
                if (f < 0) throw py::value_error("a frequency must not be negative");
                u.frequency = static_cast<uint64_t>(f);
              }
              if (!w[2].is_none()) u.tag = w[2].cast<std::string>();
            }
            py::gil_scoped_release release;
            return d.withWords(list);
          },
          py::arg("words"),
          "A new dictionary with the words added: (word, frequency or None, tag or None) "
          "tuples. This one is unchanged. Raises DictionaryError, adding nothing, for a blank "
          "word.")
      .def(
          "without_words",
          [](const Dictionary& d, const std::vector<std::string>& words) {
            py::gil_scoped_release release;
            return d.withoutWords(words);
          },
          py::arg("words"), "A new dictionary without the words. This one is unchanged.")
      .def(
          "with_word_list",
          [](const Dictionary& d, const std::filesystem::path& file) {
            py::gil_scoped_release release;
            return d.withWordList(file);
          },
          py::arg("file"),
          "A new dictionary with the words of a list file (`word [frequency] [tag]` a line, UTF-8 "
          "or GBK). Raises DictionaryError naming the file and line, adding nothing.")
      .def(
          "frequency",
          [](const Dictionary& d, const std::string& word) { return d.frequency(word); },
          py::arg("word"),
          "The frequency the token pieces weigh the word by; None when it is not held or the "
          "dictionary has no frequencies.")
      .def_property_readonly("frequency_total", &Dictionary::frequencyTotal,
                             "The sum that turns a frequency into a probability (0 without "
                             "frequencies).")
      .def_property_readonly(
          "folder", [](const Dictionary& d) { return d.folder().string(); },
          "The folder this dictionary was loaded from ('' for an empty one).")
      .def_property_readonly("warnings", &Dictionary::warnings,
                             "What the load noticed but did not refuse, one message each.")
      .def(
          "contains",
          [](const Dictionary& d, py::handle word, const std::optional<std::string>& encoding) {
            const TextInput input(word, parseEncoding(encoding), encoding.has_value());
            std::string utf8;
            return d.contains(input.bytes(utf8), input.encoding());
          },
          py::arg("word"), py::arg("encoding") = py::none(),
          "Whether the dictionary holds the word once normalised (simplified, lower case, "
          "trimmed).")
      .def("__contains__", [](const Dictionary& d, py::handle word) {
        const TextInput input(word, Encoding::Utf8, false);
        std::string utf8;
        return d.contains(input.bytes(utf8), input.encoding());
      });
  m.def(
      "normalise",
      [](py::handle text, const std::optional<std::string>& encoding) {
        const TextInput input(text, parseEncoding(encoding), encoding.has_value());
        std::string utf8;
        return normalise(input.bytes(utf8), input.encoding());
      },
      py::arg("text"), py::arg("encoding") = py::none(),
      "The text as lookups see it: traditional characters simplified, letters lower case, and "
      "every character that GBK cannot encode (Hangul, most emoji, ...) as '?', as are bytes not "
      "valid in the encoding. The length in UTF-16 code units is kept (a character beyond U+FFFF "
      "becomes '?\?'), but the characters outside GBK are lost: normalise('한국') and "
      "normalise('서울') are both '?\?'. Tokens keep every script.");
  m.def(
      "default_folder", [] { return Dictionary::defaultFolder().string(); },
      "The library's own default: $TAVRIN_DIC when set, else the first folder holding m.dat of "
      "the dic folder beside the running executable, share/tavrin/dic beside it and beside the "
      "library, and the installed one (PREFIX/share/tavrin/dic). Raises DictionaryError naming "
      "every folder tried when none holds m.dat.");
}

}  // namespace tavrin::python
