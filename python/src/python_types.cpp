/*
 * Registers static types and pickle's rebuild functions in the module, throwing if Python reports
 * an error.
 */
#include "python_types.h"

namespace py = pybind11;

namespace tavrin::python {

// The slots must be set before this call, as PyType_Ready() builds the type's attributes from
// them. Without Py_TPFLAGS_BASETYPE, Python code cannot subclass the type.
void readyType(py::module_& m, PyTypeObject& type, const char* name, const char* qualified,
               Py_ssize_t size, destructor dealloc, const char* doc) {
  Py_SET_REFCNT(reinterpret_cast<PyObject*>(&type), 1);  // a static type is never freed
  type.tp_name = qualified;
  type.tp_basicsize = size;
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_doc = doc;
  type.tp_dealloc = dealloc;
  type.tp_hash = PyObject_HashNotImplemented;
  if (PyType_Ready(&type) != 0) throw py::error_already_set();
  Py_INCREF(&type);
  m.attr(name) = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&type));
}

// Python keeps a pointer to `def`, which must therefore outlive the function.
void addRebuild(py::module_& m, PyMethodDef& def) {
  PyObject* f = PyCFunction_NewEx(&def, m.ptr(), m.attr("__name__").ptr());
  if (f == nullptr) throw py::error_already_set();
  m.attr(def.ml_name) = py::reinterpret_steal<py::object>(f);
}

}  // namespace tavrin::python
