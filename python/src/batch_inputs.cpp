#include "batch_inputs.h"

namespace py = pybind11;

namespace tavrin::python {

BatchInputs::BatchInputs(py::handle texts, const std::optional<std::string>& encoding, bool html)
    : encoding_(parseTextEncoding(encoding)), encodingGiven_(encoding.has_value()), html_(html) {
  PyObject* object = texts.ptr();
  if (PyUnicode_Check(object) || PyBytes_Check(object)) {
    throw py::type_error("texts must be an iterable of str or bytes, not one str or bytes");
  }
  if (PyTuple_Check(object)) {
    tuple_ = py::reinterpret_borrow<py::object>(texts);
  } else {
    // A list is copied (its items' references taken, one pass over the pointers), so that
    // another Python thread changing it meanwhile cannot free a text under the workers.
    PyObject* tuple = nullptr;
    if (PyList_Check(object)) {
      tuple = PyList_AsTuple(object);
    } else {
      const auto iterator = py::reinterpret_steal<py::object>(PyObject_GetIter(object));
      if (!iterator) {
        if (!PyErr_ExceptionMatches(PyExc_TypeError)) throw py::error_already_set();
        PyErr_Clear();
        throw py::type_error(std::string("texts must be an iterable of str or bytes, not ") +
                             Py_TYPE(object)->tp_name);
      }
      tuple = PySequence_Tuple(iterator.ptr());
    }
    if (tuple == nullptr) throw py::error_already_set();
    tuple_ = py::reinterpret_steal<py::object>(tuple);
  }
  items_ = &PyTuple_GET_ITEM(tuple_.ptr(), 0);
  size_ = static_cast<std::size_t>(PyTuple_GET_SIZE(tuple_.ptr()));
}

TextInput BatchInputs::owned(std::size_t i) const {
  return TextInput(py::handle(items_[i]), encoding_, encodingGiven_, html_);
}

}  // namespace tavrin::python
