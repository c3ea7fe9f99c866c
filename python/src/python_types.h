// Helpers for the binding's plain CPython types (Items, Tokens, Batch): an object that is one
// pymalloc block holding a C++ value, C++ exceptions turned into Python errors at the C API's
// boundary, and the registration of a static type in the module.
//
// Ownership: Python owns each object; the object owns its value. Thread safety: call everything
// here with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <exception>
#include <new>
#include <utility>

namespace tavrin::python {

template <class Value>
struct Box {
  PyObject_HEAD Value value;
};

template <class Value>
Value& valueOf(PyObject* o) {
  return reinterpret_cast<Box<Value>*>(o)->value;
}

// Runs f() (which returns a new reference, or throws), turning a C++ exception into the Python
// error that pybind11 would have raised for it.
template <class F>
PyObject* guarded(F f) noexcept {
  try {
    return f().release().ptr();
  } catch (pybind11::error_already_set& e) {
    e.restore();
  } catch (const pybind11::builtin_exception& e) {
    e.set_error();
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  }
  return nullptr;
}

template <class Value>
void boxDealloc(PyObject* self) {
  valueOf<Value>(self).~Value();
  Py_TYPE(self)->tp_free(self);
}

// A new object of `type` that takes the value over. Throws error_already_set when out of memory.
template <class Value>
pybind11::object boxed(PyTypeObject& type, Value&& value) {
  auto* box = PyObject_New(Box<Value>, &type);
  if (box == nullptr) throw pybind11::error_already_set();
  new (&box->value) Value(std::move(value));
  return pybind11::reinterpret_steal<pybind11::object>(reinterpret_cast<PyObject*>(box));
}

// Readies the static type `type` (its slots filled in by the caller) and adds it to the module as
// `name`; instances are Box<Value>, not hashable, outside the cyclic garbage collector.
void readyType(pybind11::module_& m, PyTypeObject& type, const char* name, const char* qualified,
               Py_ssize_t size, destructor dealloc, const char* doc);

// Adds a module function whose self is the module, so that pickle finds it by name (a pybind11
// function's self is a capsule, which pickle cannot save).
void addRebuild(pybind11::module_& m, PyMethodDef& def);

}  // namespace tavrin::python
