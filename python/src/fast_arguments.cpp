/*
 * Sorts and converts the arguments of methods called through vectorcall. readArguments() comes
 * first: it places the raw arguments into one slot per parameter, and the converters then turn
 * single slots into C++ values, with nullptr standing for "not given" throughout. Errors travel in
 * two ways: readArguments() sets a Python error and returns false, while the converters throw, so
 * they need a catch such as translated(), which hands the exception to setPythonError().
 */
#include "fast_arguments.h"

#include <string_view>

namespace py = pybind11;

namespace tavrin::python {

namespace {

[[noreturn]] void wrongType(const Parameters& p, std::size_t i, PyObject* value,
                            const char* wanted) {
  throw py::type_error(std::string(p.function) + "(): " + p.names[i] + " must be " + wanted +
                       ", not " + Py_TYPE(value)->tp_name);
}

}  // namespace

// `values` must have room for p.names.size() pointers, and p.positional and p.required must not
// exceed that size. On false, some slots may already be filled.
bool readArguments(const Parameters& p, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                   PyObject** values) {
  const std::size_t n = p.names.size();
  // Cleared first, because a non-null slot later means a repeated argument and a null one a
  // missing argument.
  for (std::size_t i = 0; i < n; ++i) values[i] = nullptr;
  const auto given = static_cast<std::size_t>(nargs);
  if (given > p.positional) {
    PyErr_Format(PyExc_TypeError, "%s() takes at most %zu positional arguments (%zd given)",
                 p.function, p.positional, nargs);
    return false;
  }
  for (std::size_t i = 0; i < given; ++i) values[i] = args[i];
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* name = PyTuple_GET_ITEM(kwnames, k);
    std::size_t i = 0;
    while (i < n && PyUnicode_CompareWithASCIIString(name, p.names[i]) != 0) ++i;
    if (i == n) {
      PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%U'", p.function,
                   name);
      return false;
    }
    if (values[i] != nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", p.function,
                   p.names[i]);
      return false;
    }
    // Keyword values follow the positional ones in args, in the order of kwnames: for f(x, b=2),
    // nargs is 1 and the value of b is args[1 + 0].
    values[i] = args[nargs + k];
  }
  for (std::size_t i = 0; i < p.required; ++i) {
    if (values[i] == nullptr) {
      PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", p.function, p.names[i]);
      return false;
    }
  }
  return true;
}

bool boolArgument(const Parameters& p, std::size_t i, PyObject* value, bool otherwise) {
  if (value == nullptr) return otherwise;
  if (value == Py_True) return true;
  if (value == Py_False || value == Py_None) return false;
  PyNumberMethods* number = Py_TYPE(value)->tp_as_number;
  if (number != nullptr && number->nb_bool != nullptr) {
    const int truth = number->nb_bool(value);
    if (truth == 0 || truth == 1) return truth == 1;
    // An exception raised by the object's own truth test is dropped here, so the caller gets the
    // TypeError below instead.
    PyErr_Clear();
  }
  wrongType(p, i, value, "a bool");
}

std::string stringArgument(const Parameters& p, std::size_t i, PyObject* value,
                           const char* otherwise) {
  if (value == nullptr) return otherwise;
  if (!PyUnicode_Check(value)) wrongType(p, i, value, "a str");
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(value, &size);
  // A str with lone surrogates has no UTF-8 form; Python's own error for that is passed on.
  if (text == nullptr) throw py::error_already_set();
  // The explicit size keeps NUL characters inside the text, where a plain char pointer would cut
  // it short.
  return std::string(text, static_cast<std::size_t>(size));
}

std::optional<std::string> optionalStringArgument(const Parameters& p, std::size_t i,
                                                  PyObject* value) {
  if (value == nullptr || value == Py_None) return std::nullopt;
  if (!PyUnicode_Check(value)) wrongType(p, i, value, "a str or None");
  return stringArgument(p, i, value, "");
}

void setPythonError() noexcept {
  // Module-local translators go before the global ones, so a translator registered for this module
  // alone takes precedence.
  auto& local = py::detail::get_local_internals().registered_exception_translators;
  if (py::detail::apply_exception_translators(local)) return;
  auto& global = py::detail::get_internals().registered_exception_translators;
  if (py::detail::apply_exception_translators(global)) return;
  PyErr_SetString(PyExc_SystemError, "an exception escaped the binding's translators");
}

// The descriptor keeps a pointer to `def` rather than a copy, so `def` must live as long as the
// class.
void addFastMethod(py::handle cls, PyMethodDef& def) {
  PyObject* method = PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(cls.ptr()), &def);
  if (method == nullptr) throw py::error_already_set();
  cls.attr(def.ml_name) = py::reinterpret_steal<py::object>(method);
}

}  // namespace tavrin::python
