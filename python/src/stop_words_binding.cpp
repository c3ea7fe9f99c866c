// tavrin.StopWords: a stop-word list loaded once and passed to tokenize(stop_words=...).
#include <pybind11/stl.h>

#include <string>
#include <vector>

#include "bindings.h"

namespace py = pybind11;

namespace tavrin::python {

// Settles which kind of argument came in: None gives a null pointer, a StopWords shares the list
// it already holds, a path is loaded, and any other iterable of str is collected into a new list.
// The path test must come before the loop, because a str is iterable too: "ab" would otherwise
// become the words "a" and "b".
std::shared_ptr<const StopWords> stopWordsFrom(py::handle value) {
  if (value.is_none()) return nullptr;
  if (py::isinstance<PyStopWords>(value)) return value.cast<const PyStopWords&>().words;
  const py::module_ os = py::module_::import("os");
  if (py::isinstance<py::str>(value) || py::isinstance(value, os.attr("PathLike"))) {
    const std::string path = py::str(os.attr("fspath")(value));
    // The path is a std::string by now, so loading touches no Python object. The GIL is taken
    // again when the guard dies, on a return as on a throw.
    py::gil_scoped_release release;
    return StopWords::load(path);
  }
  // Iterating bytes yields int, so without this test the caller would be told about int items
  // rather than about the argument itself.
  if (py::isinstance<py::bytes>(value)) {
    throw py::type_error("stop_words must be a tavrin.StopWords, a path or a list of str");
  }
  std::vector<std::string> words;
  for (py::handle word : py::iter(value)) {
    if (!py::isinstance<py::str>(word)) {
      throw py::type_error("stop_words must hold str, not " +
                           std::string(py::str(py::type::of(word).attr("__name__"))));
    }
    words.push_back(word.cast<std::string>());
  }
  return StopWords::fromWords(words);
}

void bindStopWords(py::module_& m) {
  py::class_<PyStopWords>(m, "StopWords",
                          "Words that tokenize(stop_words=...) gives no token for, in both modes: "
                          "StopWords(path) reads a UTF-8 list of one word a line, "
                          "StopWords.from_words(words) takes them at hand. Immutable; share one.")
      .def(py::init([](py::handle path) {
             // Narrower than stopWordsFrom(), which also takes None and gives a null pointer for
             // it; __len__ and __contains__ dereference `words` without a test.
             if (!py::isinstance<py::str>(path) &&
                 !py::isinstance(path, py::module_::import("os").attr("PathLike"))) {
               throw py::type_error("StopWords(path) takes a path; use StopWords.from_words()");
             }
             return PyStopWords{stopWordsFrom(path)};
           }),
           py::arg("path"))
      .def_static(
          "from_words",
          [](const std::vector<std::string>& words) {
            return PyStopWords{StopWords::fromWords(words)};
          },
          py::arg("words"))
      .def("__len__", [](const PyStopWords& self) { return self.words->size(); })
      .def("__contains__", [](const PyStopWords& self, const std::string& word) {
        return self.words->contains(word);
      });
}

}  // namespace tavrin::python
