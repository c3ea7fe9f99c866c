/*
 * Implements a read-only Python sequence over the stored results of one batch, using CPython type
 * slots. A document's object is built from its ResultSlot when it is read, so reading an index
 * twice makes two objects. Indexing, iteration and comparison go through batchItem, while repr,
 * index, count and pickling first build a list of the whole batch. addBatchType fills the static
 * type object and its slot tables, and has to run before makeBatch creates instances of that type.
 */
#include "batch_object.h"

#include <utility>

#include "python_types.h"
#include "result_objects.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

PyTypeObject batchType{};  // filled in by addBatchType()

const BatchResults& batch(PyObject* o) {
  return valueOf<BatchResults>(o);
}

Py_ssize_t batchLength(PyObject* self) {
  return static_cast<Py_ssize_t>(batch(self).places.size());
}

// Document i's Items or Tokens, a new object (0 <= i < length).
py::object element(const BatchResults& results, Py_ssize_t i) {
  // The slot shares ownership of its block, so the object made from it may outlive the batch.
  ResultSlot slot = results.slot(static_cast<std::size_t>(i));
  if (results.tokens) return makeTokens(PyTokens(std::move(slot)));
  return makeItems(PyItems(std::move(slot)));
}

// Documents [start, start + length * step) by step, as a list.
py::list elements(const BatchResults& results, Py_ssize_t start, Py_ssize_t step,
                  Py_ssize_t length) {
  py::list list(length);
  for (Py_ssize_t k = 0; k < length; ++k) {
    // PyList_SET_ITEM takes the reference over, hence release(). Start 4, step -2 and length 3
    // read documents 4, 2 and 0.
    PyList_SET_ITEM(list.ptr(), k, element(results, start + k * step).release().ptr());
  }
  return list;
}

py::list asList(PyObject* self) {
  return elements(batch(self), 0, 1, batchLength(self));
}

// batch[i] with i already counted from the front, as the sequence protocol passes it.
PyObject* batchItem(PyObject* self, Py_ssize_t i) {
  // PySequence_GetItem has already added the length once to a negative index. Adding it again
  // would accept -4 in a batch of 3 as document 2. The IndexError is also what ends iteration
  // through PySeqIter_New.
  if (i < 0 || i >= batchLength(self)) {
    PyErr_SetString(PyExc_IndexError, "Batch index out of range");
    return nullptr;
  }
  return guarded([&] { return element(batch(self), i); });
}

PyObject* batchSubscript(PyObject* self, PyObject* index) {
  const Py_ssize_t n = batchLength(self);
  if (PySlice_Check(index)) {
    Py_ssize_t start = 0, stop = 0, step = 0;
    // Unpacking refuses a step of zero; adjusting clips the bounds to n and gives the count. For 5
    // documents, [::-2] becomes start 4, length 3.
    if (PySlice_Unpack(index, &start, &stop, &step) < 0) return nullptr;
    const Py_ssize_t length = PySlice_AdjustIndices(n, &start, &stop, step);
    return guarded([&] { return elements(batch(self), start, step, length); });
  }
  Py_ssize_t i = PyNumber_AsSsize_t(index, PyExc_IndexError);
  // -1 is both a valid index and the error mark, so only a pending exception tells them apart.
  if (i == -1 && PyErr_Occurred()) return nullptr;
  if (i < 0) i += n;
  return batchItem(self, i);
}

PyObject* batchIter(PyObject* self) {
  return PySeqIter_New(self);  // batch[0], batch[1], ... each made as it is reached
}

// Equal to another Batch, a list or a tuple of equal Items or Tokens, in order.
PyObject* batchCompare(PyObject* a, PyObject* b, int op) {
  if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
  const bool isBatch = PyObject_TypeCheck(b, &batchType);
  if (!isBatch && !PyList_Check(b) && !PyTuple_Check(b)) Py_RETURN_NOTIMPLEMENTED;
  const Py_ssize_t n = batchLength(a);
  const Py_ssize_t m = PySequence_Size(b);
  if (m < 0) return nullptr;
  // Different lengths settle the answer before any document's object is made.
  bool equal = n == m;
  for (Py_ssize_t i = 0; equal && i < n; ++i) {
    PyObject* mine = batchItem(a, i);
    if (mine == nullptr) return nullptr;
    // Both calls give new references, dropped on every path below. PySequence_GetItem checks
    // bounds, so a list shortened by an element's own comparison raises IndexError instead of
    // being read past its end.
    PyObject* theirs = isBatch ? batchItem(b, i) : PySequence_GetItem(b, i);
    if (theirs == nullptr) {
      Py_DECREF(mine);
      return nullptr;
    }
    const int same = PyObject_RichCompareBool(mine, theirs, Py_EQ);
    Py_DECREF(mine);
    Py_DECREF(theirs);
    if (same < 0) return nullptr;
    equal = same == 1;
  }
  // For != with unequal contents this is false == false, hence True.
  return PyBool_FromLong(equal == (op == Py_EQ));
}

PyObject* batchRepr(PyObject* self) {
  return guarded([&] { return py::object(py::repr(asList(self))); });
}

// list(batch).<name>(*args): what a list of the same results gives.
PyObject* viaList(PyObject* self, const char* name, PyObject* arg) {
  return guarded([&] {
    py::object method = asList(self).attr(name);
    return arg == nullptr ? method() : method(py::handle(arg));
  });
}

PyObject* batchIndex(PyObject* self, PyObject* x) {
  return viaList(self, "index", x);
}
PyObject* batchCount(PyObject* self, PyObject* x) {
  return viaList(self, "count", x);
}

// Pickles as the plain list of its Items or Tokens.
PyObject* batchReduce(PyObject* self, PyObject*) {
  // Unpickling calls list on the one argument, so the loading side needs no Batch type.
  return guarded([&] {
    return py::object(py::make_tuple(py::handle(reinterpret_cast<PyObject*>(&PyList_Type)),
                                     py::make_tuple(asList(self))));
  });
}

PyMethodDef batchMethods[] = {
    {"index", batchIndex, METH_O, nullptr},
    {"count", batchCount, METH_O, nullptr},
    {"__reduce__", batchReduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
// No sq_contains is set, so `in` iterates and stops at the first match, making only the documents
// up to it.
PySequenceMethods batchSequence{};
PyMappingMethods batchMapping{};

}  // namespace

py::object makeBatch(BatchResults results) {
  return boxed(batchType, std::move(results));
}

void addBatchType(py::module_& m) {
  batchSequence.sq_length = batchLength;
  batchSequence.sq_item = batchItem;
  batchMapping.mp_length = batchLength;
  batchMapping.mp_subscript = batchSubscript;
  batchType.tp_as_sequence = &batchSequence;
  batchType.tp_as_mapping = &batchMapping;
  batchType.tp_methods = batchMethods;
  batchType.tp_iter = batchIter;
  batchType.tp_richcompare = batchCompare;
  batchType.tp_repr = batchRepr;
  readyType(m, batchType, "Batch", "tavrin._tavrin.Batch", sizeof(Box<BatchResults>),
            boxDealloc<BatchResults>,
            "The results of segment_many (Items) or tokenize_many (Tokens), in input order: a "
            "read-only sequence (len, indexes, slices, iteration, `in`, index, count), equal to a "
            "list or tuple of equal results. Each document's Items or Tokens is made when it is "
            "read; list(batch) gives a plain list, and a Batch pickles as one.");
}

}  // namespace tavrin::python
