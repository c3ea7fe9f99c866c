// Methods called through CPython's vectorcall protocol (METH_FASTCALL | METH_KEYWORDS) rather than
// pybind11's dispatcher, for the calls made once per document (segment(), tokenize()): pybind11
// copies every call's arguments into two heap vectors, looks the C++ type up in a hash table and
// tries each overload, which took about as long as segmenting a short line. Here: the arguments
// as Python gives them, read into a fixed array, and C++ exceptions translated as pybind11 does.
//
// Ownership: the values read are borrowed from the call. Thread safety: with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace tavrin::python {

// What a method takes: its name (for errors), its parameters' names, how many of the first may
// be given by position (the others are keywords only) and how many of the first must be given.
// A parameter not given is nullptr.
struct Parameters {
  const char* function;
  std::span<const char* const> names;
  std::size_t positional;
  std::size_t required = 1;
};

// Fills values[0 .. names.size()) from a vectorcall's arguments; false with TypeError set for
// too many positional arguments, an unknown or repeated keyword, or a missing required one.
bool readArguments(const Parameters& p, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                   PyObject** values);

// The value of a parameter (nullptr: not given): each throws TypeError naming the parameter for a
// value of the wrong type. A bool is True, False, None or anything with a truth value of 0 or 1
// (as pybind11 reads one); a str parameter takes a str only.
bool boolArgument(const Parameters& p, std::size_t i, PyObject* value, bool otherwise);
std::string stringArgument(const Parameters& p, std::size_t i, PyObject* value,
                           const char* otherwise);
std::optional<std::string> optionalStringArgument(const Parameters& p, std::size_t i,
                                                  PyObject* value);

// Inside a catch block: the current exception as pybind11's registered translators make it.
void setPythonError() noexcept;

// Runs f() (returning a pybind11 object, or throwing) as a C API method body: a new reference,
// or nullptr with the Python error that pybind11 would have raised for the exception.
template <class F>
PyObject* translated(F f) noexcept {
  try {
    return f().release().ptr();
  } catch (...) {
    setPythonError();
    return nullptr;
  }
}

// The C++ object of an instance of a pybind11 class, or nullptr with TypeError set when its
// __init__ has not run.
template <class T>
T* instanceValue(PyObject* self) {
  auto* inst = reinterpret_cast<pybind11::detail::instance*>(self);
  auto vh = inst->get_value_and_holder();
  if (vh.value_ptr() == nullptr || !vh.holder_constructed()) {
    PyErr_SetString(PyExc_TypeError, "the object's __init__ has not run");
    return nullptr;
  }
  return static_cast<T*>(vh.value_ptr());
}

// Adds `def` (METH_FASTCALL | METH_KEYWORDS) to the class as a method.
void addFastMethod(pybind11::handle cls, PyMethodDef& def);

}  // namespace tavrin::python
