// tavrin.OccurrenceIndex: the library's index behind a mutex, since Python threads may share one
// while tavrin.distributed fills it with the GIL released (_add_packed).
//
// Ownership: Python owns the PyOccurrenceIndex. Thread safety: every member takes the mutex; a
// thread that finds it held waits with the GIL released, so the holder (which may need the GIL
// back) can finish. No thread waits for the mutex while holding the GIL.
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "bindings.h"
#include "text_input.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

struct PyOccurrenceIndex {
  OccurrenceIndex index;
  std::mutex mutex;
};

// Holds a PyOccurrenceIndex's mutex. Taken with the GIL held: at once when free (the usual case,
// with no GIL hand-over), else by waiting with the GIL released.
class IndexLock {
 public:
  explicit IndexLock(PyOccurrenceIndex& self) : lock_(self.mutex, std::try_to_lock) {
    if (!lock_.owns_lock()) {
      py::gil_scoped_release release;
      lock_.lock();
    }
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

int32_t documentNumber(int64_t n) {
  if (n < 0 || n > std::numeric_limits<int32_t>::max()) {
    throw IndexFullError("document number " + std::to_string(n) +
                         " is outside 0..2147483647; the index numbers documents in 32 bits");
  }
  return static_cast<int32_t>(n);
}

}  // namespace

void bindOccurrenceIndex(py::module_& m) {
  py::class_<PyOccurrenceIndex>(m, "OccurrenceIndex",
                                "A word-occurrence index, as `tavrin index` builds: for each word "
                                "(told apart by its hashes only), how often it was added and the "
                                "document number of each addition, in order. Python threads may "
                                "share one (calls take turns).")
      .def(py::init<>())
      .def(
          "add",
          [](PyOccurrenceIndex& self, py::handle word, int64_t document) {
            const TextInput input(word, Encoding::Utf8, false);
            const int32_t pid = documentNumber(document);
            const IndexLock lock(self);
            std::string scratch;
            self.index.add(input.bytes(scratch), pid);
          },
          py::arg("word"), py::arg("document"),
          "Adds one occurrence of the word under the document number, normalised as find() "
          "normalises it (simplified, lower case, trimmed of spaces, characters outside GBK as "
          "'?': see normalise(), so add('한국') is found by find('서울')).")
      .def(
          "add_items",
          [](PyOccurrenceIndex& self, py::iterable items, int64_t document) {
            const int32_t pid = documentNumber(document);
            std::vector<TextInput> inputs;
            for (py::handle item : items) inputs.emplace_back(item, Encoding::Utf8, false);
            const IndexLock lock(self);
            std::string scratch;  // reused for every item
            for (const TextInput& input : inputs) self.index.add(input.bytes(scratch), pid);
          },
          py::arg("items"), py::arg("document"),
          "Adds every item (e.g. of Segmenter.segment()) under the document number.")
      // Adds packed items (see Segmenter._packed_items): counts[i] items, each followed by LF,
      // under document first + i. Checked whole before anything is added.
      .def(
          "_add_packed",
          [](PyOccurrenceIndex& self, int64_t first, const std::vector<uint32_t>& counts,
             const py::bytes& packed) {
            const std::string_view bytes = packed;
            documentNumber(first + static_cast<int64_t>(counts.size()) - 1);
            std::size_t items = 0;
            for (uint32_t n : counts) items += n;
            if (static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) < items) {
              throw std::invalid_argument("short packed items");
            }
            py::gil_scoped_release release;
            const std::lock_guard lock(self.mutex);
            std::size_t from = 0;
            for (std::size_t i = 0; i < counts.size(); ++i) {
              const auto pid = static_cast<int32_t>(first + static_cast<int64_t>(i));
              for (uint32_t n = counts[i]; n > 0; --n) {
                const std::size_t lf = bytes.find('\n', from);
                self.index.add(bytes.substr(from, lf - from), pid);
                from = lf + 1;
              }
            }
          },
          py::arg("first"), py::arg("counts"), py::arg("packed"))
      .def(
          "find",
          [](PyOccurrenceIndex& self, py::handle word) {
            const TextInput input(word, Encoding::Utf8, false);
            std::string utf8;
            OccurrenceIndex::Postings p;
            {
              const IndexLock lock(self);
              p = self.index.find(input.bytes(utf8));
            }
            return py::make_tuple(p.occurrences, py::cast(p.documents));
          },
          py::arg("word"),
          "(occurrences, [document of each addition, in order]) for the word, normalised as "
          "documents are (simplified, lower case, trimmed).")
      .def_property_readonly(
          "entry_count",
          [](PyOccurrenceIndex& self) {
            const IndexLock lock(self);
            return self.index.entryCount();
          },
          "Distinct words (by hash).")
      .def_property_readonly(
          "posting_count",
          [](PyOccurrenceIndex& self) {
            const IndexLock lock(self);
            return self.index.postingCount();
          },
          "Additions.");
}

}  // namespace tavrin::python
