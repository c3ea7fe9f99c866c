/*
 * Defines the Python types Items and Tokens as plain CPython static types, each instance a Box
 * around a PyItems or PyTokens. addResultTypes() fills in the type tables and must run before
 * makeItems() or makeTokens() creates an object. Python then enters through the slot functions,
 * which do their work inside guarded() wherever a C++ exception may need to become a Python error.
 * Pickling goes through __reduce__, which names a module function that builds the object again
 * from plain lists.
 */
#include "result_objects.h"

#include <utility>

#include "python_types.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

// Filled in by addResultTypes() (all fields zero until then).
PyTypeObject itemsType{};
PyTypeObject tokensType{};

// Pickle stores a function by module and name, so this fetches the very object addRebuild() put in
// the module. It throws if the import or lookup fails, hence its use inside guarded().
py::object moduleFunction(const char* name) {
  return py::module_::import("tavrin._tavrin").attr(name);
}

// --- Items ---

PyItems& items(PyObject* o) {
  return valueOf<PyItems>(o);
}

PyObject* itemsWords(PyObject* self, void*) {
  return guarded([&] { return py::object(items(self).words()); });
}

PyObject* itemsRuns(PyObject* self, void*) {
  return guarded([&] { return py::object(items(self).runs()); });
}

// Also decides truth: with no nb_bool slot, Python treats an Items of length 0 as false.
Py_ssize_t itemsLength(PyObject* self) {
  return static_cast<Py_ssize_t>(items(self).size());
}

PyObject* itemsIter(PyObject* self) {
  return guarded([&] {
    // The sum is a new list, which the iterator keeps alive by itself.
    py::list all = items(self).words() + items(self).runs();
    return py::object(py::iter(all));
  });
}

// For other operators or other types, NotImplemented lets Python try the other operand, so that
// `items < items` ends in a TypeError.
PyObject* itemsCompare(PyObject* a, PyObject* b, int op) {
  if ((op != Py_EQ && op != Py_NE) || !PyObject_TypeCheck(b, &itemsType)) {
    Py_RETURN_NOTIMPLEMENTED;
  }
  // Comparing with (op == Py_EQ) flips the result for !=: equal values under != give true ==
  // false, hence False.
  return guarded([&] { return py::bool_(items(a).equals(items(b)) == (op == Py_EQ)); });
}

PyObject* itemsRepr(PyObject* self) {
  return guarded([&] {
    return py::object(
        py::str("Items(words={!r}, runs={!r})").format(items(self).words(), items(self).runs()));
  });
}

// Pickles as _tavrin._items(words, runs).
PyObject* itemsReduce(PyObject* self, PyObject*) {
  return guarded([&] {
    return py::object(py::make_tuple(moduleFunction("_items"),
                                     py::make_tuple(items(self).words(), items(self).runs())));
  });
}

// "O!" rejects anything but lists before the casts. The parsed pointers are borrowed from args, so
// reinterpret_borrow takes a reference of its own to each.
PyObject* rebuildItems(PyObject*, PyObject* args) {
  PyObject *words = nullptr, *runs = nullptr;
  if (!PyArg_ParseTuple(args, "O!O!", &PyList_Type, &words, &PyList_Type, &runs)) return nullptr;
  return guarded([&] {
    return makeItems(
        PyItems(py::reinterpret_borrow<py::list>(words), py::reinterpret_borrow<py::list>(runs)));
  });
}

PyGetSetDef itemsGetSet[] = {
    {"words", itemsWords, nullptr, nullptr, nullptr},
    {"runs", itemsRuns, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};
PyMethodDef itemsMethods[] = {
    {"__reduce__", itemsReduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
PySequenceMethods itemsSequence{};
PyMethodDef rebuildItemsDef = {"_items", rebuildItems, METH_VARARGS, "Rebuilds pickled Items."};

// --- Tokens ---

const PyTokens& tokens(PyObject* o) {
  return valueOf<PyTokens>(o);
}

Py_ssize_t tokensLength(PyObject* self) {
  return static_cast<Py_ssize_t>(tokens(self).tokens().size());
}

// As a mapping slot, this gets the key just as Python code wrote it, so negative indexes and
// slices are left to tokenAt().
PyObject* tokensSubscript(PyObject* self, PyObject* index) {
  return guarded([&] { return tokenAt(tokens(self), index); });
}

PyObject* tokensIter(PyObject* self) {
  return guarded([&] { return py::object(py::iter(tokens(self).list())); });
}

// Returns 1, 0 or, with a Python error set, -1. The list is a new reference and is released on the
// error path too.
int tokensContains(PyObject* self, PyObject* x) {
  PyObject* list = guarded([&] { return py::object(tokens(self).list()); });
  if (list == nullptr) return -1;
  const int found = PySequence_Contains(list, x);
  Py_DECREF(list);
  return found;
}

// list(tokens).<name>(*args): what a list of the same Token objects gives.
PyObject* asList(PyObject* self, const char* name, PyObject* arg) {
  // Errors of the list method, such as the ValueError of index() for an absent token, reach the
  // caller unchanged through guarded().
  return guarded([&] {
    py::object method = tokens(self).list().attr(name);
    return arg == nullptr ? method() : method(py::handle(arg));
  });
}

// reversed() needs this method, since the type has no sq_item slot for it to fall back on.
PyObject* tokensReversed(PyObject* self, PyObject*) {
  return asList(self, "__reversed__", nullptr);
}
PyObject* tokensIndex(PyObject* self, PyObject* x) {
  return asList(self, "index", x);
}
PyObject* tokensCount(PyObject* self, PyObject* x) {
  return asList(self, "count", x);
}

PyObject* tokensCompare(PyObject* a, PyObject* b, int op) {
  if (op != Py_EQ && op != Py_NE) Py_RETURN_NOTIMPLEMENTED;
  PyObject* equal = guarded([&] { return tokensEqual(tokens(a), b); });
  // Three results go back as they are: an error, NotImplemented and the answer to ==. Only != goes
  // on, to be inverted: equal tokens give truth 1, and !1 makes False.
  if (equal == nullptr || equal == Py_NotImplemented || op == Py_EQ) return equal;
  const int truth = PyObject_IsTrue(equal);
  Py_DECREF(equal);
  return truth < 0 ? nullptr : PyBool_FromLong(!truth);
}

PyObject* tokensRepr(PyObject* self) {
  return guarded([&] { return py::object(py::repr(tokens(self).list())); });
}

// Pickles as _tavrin._tokens(list of Token).
PyObject* tokensReduce(PyObject* self, PyObject*) {
  return guarded([&] {
    return py::object(
        py::make_tuple(moduleFunction("_tokens"), py::make_tuple(tokens(self).list())));
  });
}

PyObject* rebuildTokens(PyObject*, PyObject* args) {
  PyObject* list = nullptr;
  if (!PyArg_ParseTuple(args, "O!", &PyList_Type, &list)) return nullptr;
  // The tokens are made anew from the list, the reverse of what tokensReduce() saved.
  return guarded([&] { return makeTokens(tokensFrom(py::reinterpret_borrow<py::list>(list))); });
}

PyMethodDef tokensMethods[] = {
    {"__reversed__", tokensReversed, METH_NOARGS, nullptr},
    {"index", tokensIndex, METH_O, nullptr},
    {"count", tokensCount, METH_O, nullptr},
    {"__reduce__", tokensReduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};
PySequenceMethods tokensSequence{};
PyMappingMethods tokensMapping{};
PyMethodDef rebuildTokensDef = {"_tokens", rebuildTokens, METH_VARARGS, "Rebuilds pickled Tokens."};

}  // namespace

// Needs addResultTypes() to have run: until then the type's tp_basicsize is zero and it has no
// deallocator.
py::object makeItems(PyItems value) {
  return boxed(itemsType, std::move(value));
}

py::object makeTokens(PyTokens value) {
  return boxed(tokensType, std::move(value));
}

// The pointer refers into the object, so it is valid only while the caller keeps the object alive.
const PyTokens* tokensOf(PyObject* object) {
  return PyObject_TypeCheck(object, &tokensType) ? &tokens(object) : nullptr;
}

// The type objects point to the method and slot tables, which is why those are static too. In each
// readyType() call, the size and the deallocator must name the same value type as the matching
// make function.
void addResultTypes(py::module_& m) {
  // Only the length is set for Items: there is no indexing, and `in` falls back to walking
  // itemsIter(), so it looks through the words and then the runs.
  itemsSequence.sq_length = itemsLength;
  itemsType.tp_as_sequence = &itemsSequence;
  itemsType.tp_getset = itemsGetSet;
  itemsType.tp_methods = itemsMethods;
  itemsType.tp_iter = itemsIter;
  itemsType.tp_richcompare = itemsCompare;
  itemsType.tp_repr = itemsRepr;
  readyType(
      m, itemsType, "Items", "tavrin._tavrin.Items", sizeof(Box<PyItems>), boxDealloc<PyItems>,
      "The classic items of one document: `words` (dictionary words and the unmatched "
      "stretches of two or more characters, in the order found), then `runs` (the runs of one "
      "kind of character: Han, number, Latin, in text order). Each string appears once per "
      "document. Iterating gives the words, then the runs, as `tavrin segment` prints them.");
  addRebuild(m, rebuildItemsDef);

  tokensSequence.sq_length = tokensLength;
  tokensSequence.sq_contains = tokensContains;
  tokensMapping.mp_length = tokensLength;
  tokensMapping.mp_subscript = tokensSubscript;
  tokensType.tp_as_sequence = &tokensSequence;
  tokensType.tp_as_mapping = &tokensMapping;
  tokensType.tp_methods = tokensMethods;
  tokensType.tp_iter = tokensIter;
  tokensType.tp_richcompare = tokensCompare;
  tokensType.tp_repr = tokensRepr;
  readyType(m, tokensType, "Tokens", "tavrin._tavrin.Tokens", sizeof(Box<PyTokens>),
            boxDealloc<PyTokens>,
            "The tokens of one document (of tokenize_many), in text order: a read-only sequence of "
            "Token (len, indexes, slices, iteration, `in`), equal to a list or tuple of equal "
            "tokens. Each Token object is made when it is read; list(tokens) gives a plain list.");
  addRebuild(m, rebuildTokensDef);
}

}  // namespace tavrin::python
