// tavrin._tavrin: the extension module behind the Python package `tavrin`, a thin layer over the
// library's public API (include/tavrin/). The package's __init__ re-exports what users need.
#include <pybind11/pybind11.h>

#include "bindings.h"
#include "results.h"

namespace py = pybind11;

PYBIND11_MODULE(_tavrin, m) {
  m.doc() = "tavrin's C++ core; use the `tavrin` package.";
  m.attr("__version__") = tavrin::version();

  // The library's errors as Python exceptions, with the library's message (what the command line
  // prints). Their home module is `tavrin`, so that they pickle across processes.
  auto error = py::register_exception<tavrin::Error>(m, "Error");
  py::register_exception<tavrin::DictionaryError>(m, "DictionaryError", error);
  py::register_exception<tavrin::IndexFullError>(m, "IndexFullError", error);
  for (const char* name : {"Error", "DictionaryError", "IndexFullError"}) {
    m.attr(name).attr("__module__") = "tavrin";
  }

  tavrin::python::bindResults(m);
  tavrin::python::bindDictionary(m);
  tavrin::python::bindStopWords(m);
  tavrin::python::bindSegmenter(m);
  tavrin::python::bindWordCuts(m);
  tavrin::python::bindOccurrenceIndex(m);
  tavrin::python::bindWarcReader(m);
  tavrin::python::bindTagger(m);
}
