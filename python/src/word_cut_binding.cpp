// Segmenter._cut_words: jieba's cuts (Segmenter::cutWords) for the jieba-style calls of the
// package, as slices of the str given, so that every character comes back as written.
#include <mutex>

#include "bindings.h"
#include "results.h"
#include "text_input.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

// Texts up to this many characters are cut with the GIL held (releasing it costs about as much).
constexpr Py_ssize_t kGilHeldText = 2048;

CutMode cutModeOf(const std::string& mode) {
  if (mode == "default") return CutMode::Default;
  if (mode == "all") return CutMode::All;
  if (mode == "search") return CutMode::Search;
  throw py::value_error("mode must be 'default', 'all' or 'search', not '" + mode + "'");
}

// The words of `text` (a str): their texts, or (text, start, end) tuples with `spans`.
py::list cutWords(PySegmenter& self, const py::str& text, const std::string& mode, bool hmm,
                  bool spans) {
  const CutOptions options{cutModeOf(mode), hmm};
  PyObject* s = text.ptr();
  const Py_ssize_t length = PyUnicode_GET_LENGTH(s);
  std::unique_lock lock(self.mutex, std::defer_lock);
  const auto work = [&] {
    const std::string_view utf8 =
        utf8Of(PyUnicode_KIND(s), PyUnicode_DATA(s), static_cast<std::size_t>(length), self.utf8);
    self.segmenter.cutWords(utf8, options, self.words);
  };
  if (length <= kGilHeldText && lock.try_lock()) {
    work();
  } else {
    py::gil_scoped_release release;
    lock.lock();
    work();
  }
  PyObject* out = PyList_New(static_cast<Py_ssize_t>(self.words.size()));
  if (out == nullptr) throw py::error_already_set();
  py::list result = py::reinterpret_steal<py::list>(out);
  for (std::size_t k = 0; k < self.words.size(); ++k) {
    const WordSpan& w = self.words[k];
    const auto a = static_cast<Py_ssize_t>(w.charStart), b = static_cast<Py_ssize_t>(w.charEnd);
    PyObject* word = PyUnicode_Substring(s, a, b);
    if (word == nullptr) throw py::error_already_set();
    if (spans) {
      PyObject* tuple = Py_BuildValue("(Nnn)", word, a, b);
      if (tuple == nullptr) throw py::error_already_set();
      word = tuple;
    }
    PyList_SET_ITEM(out, static_cast<Py_ssize_t>(k), word);
  }
  if (self.words.size() > (std::size_t{1} << 20)) std::vector<WordSpan>().swap(self.words);
  // It holds str and tuples of str and int only, which make no cycle: the cyclic collector need
  // not walk it (as the package's other result lists).
  return untrackedList(std::move(result));
}

}  // namespace

void bindWordCuts(py::module_& m) {
  auto segmenter = py::reinterpret_borrow<py::class_<PySegmenter>>(m.attr("Segmenter"));
  segmenter.def("_cut_words", &cutWords, py::arg("text"), py::arg("mode") = "default",
                py::arg("hmm") = true, py::arg("spans") = false,
                "jieba's words of a str: mode 'default' (cut), 'all' (cut_all) or 'search' "
                "(cut_for_search); a list of str, or of (word, start, end) with spans=True.");
}

}  // namespace tavrin::python
