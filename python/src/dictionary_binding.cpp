#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>
#include <string>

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
      "The text as lookups see it: traditional characters simplified, letters lower case (one "
      "character for one), bytes not valid in the encoding as U+FFFD.");
  m.def(
      "default_folder", [] { return Dictionary::defaultFolder().string(); },
      "The library's own default: $TAVRIN_DIC when set, else the first folder holding m.dat of "
      "the dic folder beside the running executable, share/tavrin/dic beside it and beside the "
      "library, and the installed one (PREFIX/share/tavrin/dic). Raises DictionaryError naming "
      "every folder tried when none holds m.dat.");
}

}  // namespace tavrin::python
