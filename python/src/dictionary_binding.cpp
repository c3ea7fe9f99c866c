/*
 * Makes the library's dictionary usable from Python, as a class whose changing calls return a new
 * dictionary, along with module functions for normalising text, building a dictionary folder and
 * finding the default one. Calls that load, build or derive a dictionary work in two steps: the
 * arguments become plain C++ values while the GIL is held, then the library runs on those values
 * with the GIL released. Helpers in the unnamed namespace do the stricter conversions, so that a
 * bad word, frequency or path is refused before the library sees it. Plain lookups are short and
 * keep the GIL throughout.
 */
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bindings.h"
#include "text_input.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

std::string reprOf(py::handle value) {
  return py::repr(value).cast<std::string>();
}

// The UTF-8 of a str that names a word (or a tag): TypeError for anything else, ValueError naming
// the argument for a str that UTF-8 cannot hold (one with a lone surrogate).
std::string wordText(py::handle value, const char* argument) {
  if (!PyUnicode_Check(value.ptr())) {
    throw py::type_error(std::string(argument) + " must be str, not " +
                         Py_TYPE(value.ptr())->tp_name);
  }
  // The explicit size keeps a NUL inside the str from cutting the word short.
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
  if (text == nullptr) {
    // The pending UnicodeEncodeError has to go first, because reprOf() calls back into Python,
    // which must not run with an error set.
    PyErr_Clear();
    throw py::value_error(std::string(argument) + " " + reprOf(value) +
                          " holds a lone surrogate, which is no character: it cannot be a word");
  }
  // The buffer belongs to the str object; the copy can outlive it and be read without the GIL.
  return std::string(text, static_cast<std::size_t>(size));
}

// A frequency: a whole number from 0 to 2**64 - 1, else ValueError naming the argument.
uint64_t frequencyValue(py::handle value) {
  // bool is a subclass of int, so True would pass the first check alone and count as frequency 1.
  // A float such as 3.0 fails it and is refused too.
  if (PyLong_Check(value.ptr()) && !PyBool_Check(value.ptr())) {
    const unsigned long long f = PyLong_AsUnsignedLongLong(value.ptr());
    // The all-ones result is both the error mark and a valid frequency: 18446744073709551615
    // returns it with no error set and is accepted, while -1 or 2**64 returns it with
    // OverflowError set and falls through to the ValueError.
    if (!(f == static_cast<unsigned long long>(-1) && PyErr_Occurred())) return f;
    PyErr_Clear();
  }
  throw py::value_error("freq (the frequency) must be a whole number from 0 to " +
                        std::to_string(UINT64_MAX) + ", not " + reprOf(value));
}

// Iterating may run Python code (a generator, say), so this needs the GIL. The first element that
// is not a usable str throws, and no partial list is returned.
std::vector<std::string> wordTexts(py::iterable words) {
  std::vector<std::string> texts;
  for (py::handle w : words) texts.push_back(wordText(w, "word"));
  return texts;
}

// A path as the file system names it; ValueError naming the argument for one it cannot name.
std::filesystem::path pathValue(py::handle value) {
  try {
    const std::string bytes = py::module_::import("os").attr("fsencode")(value).cast<std::string>();
    // The system would read the name only up to a NUL.
    if (bytes.find('\0') != std::string::npos) {
      // This is a C++ builtin_exception, not error_already_set, so the handler below does not
      // catch it and the message stays as written.
      throw py::value_error("path " + reprOf(value) + " cannot name a file: it holds a NUL byte");
    }
    return std::filesystem::path(bytes);
  } catch (py::error_already_set& e) {
    // UnicodeEncodeError is a ValueError, so a str that cannot be encoded gets the message below;
    // a TypeError for an object that is no path goes on unchanged.
    if (!e.matches(PyExc_ValueError)) throw;
    throw py::value_error("path " + reprOf(value) +
                          " cannot name a file: " + py::str(e.value()).cast<std::string>());
  }
}

}  // namespace

void bindDictionary(py::module_& m) {
  py::class_<Dictionary>(m, "Dictionary",
                         "A loaded dictionary folder (m.dat, key.dat and the user's dic.txt). "
                         "Read-only once loaded: any number of segmenters and threads share it.")
      .def(py::init([](const std::optional<std::filesystem::path>& folder) {
             if (!folder) return Dictionary::empty();
             // The folder is already a C++ path here, so loading touches no Python object and
             // other threads can run. The GIL is taken back on leaving the scope, also by an
             // exception, before pybind11 wraps the result or translates the error.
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
              // Checked before w[0] to w[2] are read. An error at any tuple leaves the whole call
              // without effect, since the library is only called after the loop.
              if (w.size() != 3) throw py::value_error("each word is (word, frequency, tag)");
              UserWord& u = list.emplace_back();
              u.word = wordText(w[0], "word");
              // None leaves the field at UserWord's own default, which keeps "not given" apart
              // from an explicit frequency of 0.
              if (!w[1].is_none()) u.frequency = frequencyValue(w[1]);
              if (!w[2].is_none()) u.tag = wordText(w[2], "tag");
            }
            // From here only `list`, which owns copies of all the text, is used; the tuples must
            // not be touched without the GIL.
            py::gil_scoped_release release;
            return d.withWords(list);
          },
          py::arg("words"),
          "A new dictionary with the words added: (word, frequency or None, tag or None) "
          "tuples. This one is unchanged. Raises DictionaryError, adding nothing, for a blank "
          "word.")
      .def(
          "without_words",
          [](const Dictionary& d, py::iterable words) {
            // The conversion must come before the release, as it reads Python objects.
            const std::vector<std::string> texts = wordTexts(words);
            py::gil_scoped_release release;
            return d.withoutWords(texts);
          },
          py::arg("words"), "A new dictionary without the words. This one is unchanged.")
      .def(
          "with_word_list",
          [](const Dictionary& d, py::handle path) {
            const std::filesystem::path file = pathValue(path);
            py::gil_scoped_release release;
            return d.withWordList(file);
          },
          py::arg("file"),
          "A new dictionary with the words of a list file (`word [frequency] [tag]` a line, UTF-8 "
          "or GBK). Raises DictionaryError naming the file and line, adding nothing.")
      .def(
          "frequency",
          [](const Dictionary& d, py::handle word) { return d.frequency(wordText(word, "word")); },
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
            // The last argument tells TextInput whether the caller named an encoding, which the
            // parsed value alone would not show for None.
            const TextInput input(word, parseEncoding(encoding), encoding.has_value());
            // Scratch space handed to input.bytes(); it is a named variable so that it lasts until
            // the lookup has returned.
            std::string utf8;
            return d.contains(input.bytes(utf8), input.encoding());
          },
          py::arg("word"), py::arg("encoding") = py::none(),
          "Whether the dictionary holds the word once normalised (simplified, lower case, "
          "trimmed).")
      .def("__contains__", [](const Dictionary& d, py::handle word) {
        // Python's `in` operator has no place for an encoding, so this passes UTF-8, marked as not
        // chosen by the caller.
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
      "_build_dictionary",
      [](const std::filesystem::path& wordList, const std::filesystem::path& folder) {
        // Binary mode hands the library the file's bytes as they are, with no line-end
        // translation.
        std::ifstream in(wordList, std::ios::binary);
        if (!in) throw DictionaryError(wordList.string() + ": cannot be read");
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        py::gil_scoped_release release;
        buildDictionary(bytes, folder);
      },
      py::arg("word_list"), py::arg("folder"),
      "Builds a dictionary folder from a word list file (`word [frequency] [tag]` a line).");
  m.def(
      "default_folder", [] { return Dictionary::defaultFolder().string(); },
      "The library's own default: $TAVRIN_DIC when set, else the first folder holding m.dat of "
      "the dic folder beside the running executable, share/tavrin/dic beside it and beside the "
      "library, and the installed one (PREFIX/share/tavrin/dic). Raises DictionaryError naming "
      "every folder tried when none holds m.dat.");
}

}  // namespace tavrin::python
