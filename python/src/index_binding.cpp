#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bindings.h"
#include "text_input.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

int32_t documentNumber(int64_t n) {
  if (n < 0 || n > std::numeric_limits<int32_t>::max()) {
    throw IndexFullError("document number " + std::to_string(n) +
                         " is outside 0..2147483647; the index numbers documents in 32 bits");
  }
  return static_cast<int32_t>(n);
}

}  // namespace

void bindOccurrenceIndex(py::module_& m) {
  py::class_<OccurrenceIndex>(m, "OccurrenceIndex",
                              "A word-occurrence index, as `tavrin index` builds: for each word "
                              "(told apart by its hashes only), how often it was added and the "
                              "document number of each addition, in order.")
      .def(py::init<>())
      .def(
          "add",
          [](OccurrenceIndex& index, py::handle word, int64_t document) {
            const TextInput input(word, Encoding::Utf8, false);
            index.add(input.bytes(), documentNumber(document));
          },
          py::arg("word"), py::arg("document"),
          "Adds one occurrence of the word (UTF-8, as given; trimmed of spaces) under the "
          "document number.")
      .def(
          "add_items",
          [](OccurrenceIndex& index, py::iterable items, int64_t document) {
            const int32_t pid = documentNumber(document);
            for (py::handle item : items) {
              const TextInput input(item, Encoding::Utf8, false);
              index.add(input.bytes(), pid);
            }
          },
          py::arg("items"), py::arg("document"),
          "Adds every item (e.g. of Segmenter.segment()) under the document number.")
      // Adds packed items (see Segmenter._packed_items): counts[i] items, each followed by LF,
      // under document first + i.
      .def(
          "_add_packed",
          [](OccurrenceIndex& index, int64_t first, const std::vector<uint32_t>& counts,
             const py::bytes& packed) {
            const std::string_view bytes = packed;
            documentNumber(first + static_cast<int64_t>(counts.size()) - 1);
            py::gil_scoped_release release;
            std::size_t from = 0;
            for (std::size_t i = 0; i < counts.size(); ++i) {
              const auto pid = static_cast<int32_t>(first + static_cast<int64_t>(i));
              for (uint32_t n = counts[i]; n > 0; --n) {
                const std::size_t lf = bytes.find('\n', from);
                if (lf == std::string_view::npos) throw std::invalid_argument("short packed items");
                index.add(bytes.substr(from, lf - from), pid);
                from = lf + 1;
              }
            }
          },
          py::arg("first"), py::arg("counts"), py::arg("packed"))
      .def(
          "find",
          [](const OccurrenceIndex& index, py::handle word) {
            const TextInput input(word, Encoding::Utf8, false);
            OccurrenceIndex::Postings p = index.find(input.bytes());
            return py::make_tuple(p.occurrences, py::cast(p.documents));
          },
          py::arg("word"),
          "(occurrences, [document of each addition, in order]) for the word, normalised as "
          "documents are (simplified, lower case, trimmed).")
      .def_property_readonly("entry_count", &OccurrenceIndex::entryCount,
                             "Distinct words (by hash).")
      .def_property_readonly("posting_count", &OccurrenceIndex::postingCount, "Additions.");
}

}  // namespace tavrin::python
