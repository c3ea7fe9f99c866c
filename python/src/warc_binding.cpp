// tavrin._tavrin.WarcReader: the records of a WARC file that hold a page, for Python (the
// package's tavrin.warc_records wraps it). Each record comes as a tuple; the damaged records met
// are kept in `problems` as (file offset, what was wrong), as the command line warns of them.
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bindings.h"
#include "warc/payload_document.h"
#include "warc/warc_reader.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

// Ties a reader to the list its problems go to. The callback captures `this`, so the object must
// stay at one address: a moved or copied one would report into the old object's list. That is why
// the binding makes it through a unique_ptr.
struct PyWarcReader {
  explicit PyWarcReader(const std::string& path)
      : reader(warc::WarcInput::openFile(path),
               [this](const warc::WarcProblem& p) { problems.emplace_back(p.offset, p.message); }) {
  }

  warc::WarcReader reader;
  std::vector<std::pair<uint64_t, std::string>> problems;
};

}  // namespace

// The reader is its own iterator, so a file is gone through once: a second loop goes on where the
// first stopped. Reading `problems` converts the vector to a new Python list, which does not grow
// as more records are read.
void bindWarcReader(py::module_& m) {
  py::class_<PyWarcReader>(m, "WarcReader",
                           "The records of a WARC file that hold a page, in file order, as "
                           "(offset, uri, record_id, content_type, html, encoding, "
                           "encoding_source, payload, text, title, description), the page read "
                           "as the command line's --warc reads it.")
      .def(py::init([](const std::string& path) {
             try {
               return std::make_unique<PyWarcReader>(path);
             } catch (const std::runtime_error& e) {
               throw py::value_error(e.what());
             }
           }),
           py::arg("path"))
      .def("__iter__", [](PyWarcReader& self) -> PyWarcReader& { return self; })
      .def("__next__",
           [](PyWarcReader& self) {
             warc::WarcRecord record;
             bool got = false;
             {
               // The problem callback can run while the GIL is released, so it may store only C++
               // values, as it does, and create no Python object.
               py::gil_scoped_release release;
               got = self.reader.next(record);
             }
             // Thrown after the block above has ended, so the GIL is held again when pybind11
             // turns it into StopIteration.
             if (!got) throw py::stop_iteration();
             PageText page;
             {
               py::gil_scoped_release release;
               warc::readPayload(record.payload, record.contentType, page);
             }
             const bool html = warc::holdsHtml(record.contentType);
             // Needs the GIL, as it makes Python objects. They copy the texts and the payload, so
             // the tuple outlives `record` and `page`. Callers unpack it by position: keep the
             // order in step with the class's docstring.
             return py::make_tuple(
                 record.offset, py::str(std::string(record.targetUri)),
                 py::str(std::string(record.recordId)), py::str(std::string(record.contentType)),
                 html, py::str(page.encoding), py::str(encodingSourceName(page.encodingSource)),
                 py::bytes(record.payload.data(), record.payload.size()), py::str(page.text),
                 py::str(page.title), py::str(page.description));
           })
      .def_property_readonly("problems", [](const PyWarcReader& self) { return self.problems; });
}

}  // namespace tavrin::python
