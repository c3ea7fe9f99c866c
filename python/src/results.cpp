/*
 * Turns segmenting results into Python values and back. A PyItems or PyTokens takes over a
 * ResultSlot's block and reads spans into it: words and runs become lists of str on first access
 * and are then kept, while tokens become new Token objects at each read. Unpickled tokens go the
 * other way, from Token objects through tokensFrom() into a TokenCopy that owns its bytes.
 * Comparisons stay in C++ while both operands are still C++, so that they make no Python objects.
 */
#include "results.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "batch_object.h"
#include "result_objects.h"
#include "token_object.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

bool sameToken(const Token& a, const Token& b) {
  return a.kind == b.kind && a.colocated == b.colocated && a.position == b.position &&
         a.charStart == b.charStart && a.charEnd == b.charEnd && a.start == b.start &&
         a.end == b.end && a.text == b.text;
}

}  // namespace

py::object tokensEqual(const PyTokens& self, py::handle other) {
  const std::span<const Token> mine = self.tokens();
  if (const PyTokens* them = tokensOf(other.ptr())) {
    const std::span<const Token> theirs = them->tokens();
    return py::bool_(std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end(),
                                [](const Token& a, const Token& b) { return sameToken(a, b); }));
  }
  if (!py::isinstance<py::list>(other) && !py::isinstance<py::tuple>(other)) {
    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
  }
  const auto sequence = py::reinterpret_borrow<py::sequence>(other);
  if (sequence.size() != mine.size()) return py::bool_(false);
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const py::object item = sequence[i];
    if (!isToken(item.ptr()) || !sameToken(mine[i], tokenOf(item.ptr()))) return py::bool_(false);
  }
  return py::bool_(true);
}

py::object tokenAt(const PyTokens& self, py::handle index) {
  const std::span<const Token> tokens = self.tokens();
  const auto n = static_cast<Py_ssize_t>(tokens.size());
  if (py::isinstance<py::slice>(index)) {
    Py_ssize_t start = 0, stop = 0, step = 0, length = 0;
    // compute() clips the bounds to n. For n = 5 and [::-2] it gives start 4, step -2 and length
    // 3, so the loop below reads tokens 4, 2 and 0.
    if (!py::reinterpret_borrow<py::slice>(index).compute(n, &start, &stop, &step, &length)) {
      throw py::error_already_set();
    }
    py::list list(length);
    for (Py_ssize_t k = 0; k < length; ++k) {
      PyList_SET_ITEM(
          list.ptr(), k,
          makeToken(tokens[static_cast<std::size_t>(start + k * step)]).release().ptr());
    }
    return list;
  }
  // -1 is a valid index as well as the error result, so only PyErr_Occurred() tells them apart. An
  // int too big for Py_ssize_t raises IndexError.
  Py_ssize_t i = PyNumber_AsSsize_t(index.ptr(), PyExc_IndexError);
  if (i == -1 && PyErr_Occurred()) throw py::error_already_set();
  if (i < 0) i += n;
  if (i < 0 || i >= n) throw py::index_error("Tokens index out of range");
  return makeToken(tokens[static_cast<std::size_t>(i)]);
}

PyTokens tokensFrom(const py::list& list) {
  std::vector<Token> tokens;  // texts are views into the Token objects' str, copied below
  tokens.reserve(list.size());
  for (py::handle item : list) {
    if (!isToken(item.ptr())) throw py::type_error("a pickled Tokens holds Token objects only");
    tokens.push_back(tokenOf(item.ptr()));
  }
  return PyTokens(TokenCopy(tokens));
}

// Sums the sizes, then packs the texts into one buffer and points each view at its copy: texts of
// 3, 0 and 6 bytes take 9 bytes, at offsets 0, 3 and 3.
TokenCopy::TokenCopy(std::span<const Token> from) : tokens_(from.begin(), from.end()) {
  std::size_t n = 0;
  for (const Token& t : from) n += t.text.size();
  bytes_ = std::make_unique_for_overwrite<char[]>(n);
  char* at = bytes_.get();
  for (Token& t : tokens_) {
    // An empty view may have a null pointer, which memcpy does not allow even for 0 bytes.
    if (!t.text.empty()) std::memcpy(at, t.text.data(), t.text.size());
    t.text = std::string_view(at, t.text.size());
    at += t.text.size();
  }
}

PyItems::PyItems(ResultSlot slot) : cWords_(slot.words()), cRuns_(slot.runs()) {
  owner_ = std::move(slot.block);
}

const py::list& PyItems::words() {
  if (!words_) words_ = untrackedList(toPython(cWords_));
  return *words_;
}

const py::list& PyItems::runs() {
  if (!runs_) runs_ = untrackedList(toPython(cRuns_));
  return *runs_;
}

// A list that has been made counts instead of its span, because Python code may have changed its
// length since.
std::size_t PyItems::size() const {
  return (words_ ? words_->size() : cWords_.size()) + (runs_ ? runs_->size() : cRuns_.size());
}

bool PyItems::equals(PyItems& other) {
  if (!words_ && !runs_ && !other.words_ && !other.runs_) {  // both still C++: no str needed
    return std::ranges::equal(cWords_, other.cWords_) && std::ranges::equal(cRuns_, other.cRuns_);
  }
  // Makes the lists still missing on either side, which is why `other` is not const; the runs are
  // looked at only when the words are equal.
  return words().equal(other.words()) && runs().equal(other.runs());
}

PyTokens::PyTokens(ResultSlot slot) : tokens_(slot.tokens()) {
  owner_ = std::move(slot.block);
}

// The span is read from the shared copy, which owner_ then keeps alive; its deleter still destroys
// a TokenCopy although the pointer's type is const void.
PyTokens::PyTokens(TokenCopy tokens) {
  auto owned = std::make_shared<const TokenCopy>(std::move(tokens));
  tokens_ = owned->tokens();
  owner_ = std::move(owned);
}

py::list PyTokens::list() const {
  return toPython(tokens());
}

py::str utf8String(std::string_view text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

py::list untrackedList(py::list list) {
  if (PyObject_GC_IsTracked(list.ptr())) PyObject_GC_UnTrack(list.ptr());
  return list;
}

// A new list's slots are null until PyList_SET_ITEM fills them, taking over the reference. A throw
// halfway frees the list with the rest still null, which CPython allows.
py::list toPython(std::span<const std::string_view> texts) {
  py::list list(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyObject* text = textString(texts[i]);
    if (text == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), text);
  }
  return list;
}

py::list toPython(std::span<const Token> tokens) {
  py::list list(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), makeToken(tokens[i]).release().ptr());
  }
  return list;
}

py::list tokenTexts(std::span<const Token> tokens) {
  py::list list(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    PyObject* text = textString(tokens[i].text);
    if (text == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i), text);
  }
  return list;
}

void bindResults(py::module_& m) {
  addTokenType(m);
  addResultTypes(m);
  addBatchType(m);
}

}  // namespace tavrin::python
