#include "text_input.h"

#include <algorithm>
#include <cctype>

namespace py = pybind11;

namespace tavrin::python {

Encoding parseEncoding(const std::optional<std::string>& name) {
  if (!name) return Encoding::Utf8;
  std::string key;
  for (char c : *name) {
    if (c == '-' || c == '_') continue;
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (key == "utf8") return Encoding::Utf8;
  // GB 2312 is a subset of GBK, and Windows code page 936 is GBK.
  if (key == "gbk" || key == "cp936" || key == "936" || key == "gb2312") return Encoding::Gbk;
  throw py::value_error("unknown encoding '" + *name + "': tavrin reads utf-8 and gbk");
}

TextInput::TextInput(py::handle text, Encoding encoding, bool encodingGiven) : encoding_(encoding) {
  PyObject* object = text.ptr();
  if (PyUnicode_Check(object)) {
    if (encodingGiven && encoding != Encoding::Utf8) {
      throw py::value_error("encoding= applies to bytes; a str is already text");
    }
    encoding_ = Encoding::Utf8;
    Py_ssize_t size = 0;
    if (PyUnicode_IS_ASCII(object)) {
      // ASCII text is its own UTF-8: no copy.
      const char* data = PyUnicode_AsUTF8AndSize(object, &size);
      if (data == nullptr) throw py::error_already_set();
      owner_ = py::reinterpret_borrow<py::object>(text);
      view_ = std::string_view(data, static_cast<std::size_t>(size));
      return;
    }
    // A temporary UTF-8 copy rather than the one CPython caches inside the str, which would stay
    // for the str's lifetime.
    PyObject* utf8 = PyUnicode_AsUTF8String(object);
    if (utf8 == nullptr) {
      PyErr_Clear();
      utf8 = PyUnicode_AsEncodedString(object, "utf-8", "replace");
      if (utf8 == nullptr) throw py::error_already_set();
    }
    owner_ = py::reinterpret_steal<py::object>(utf8);
  } else if (PyBytes_Check(object)) {
    owner_ = py::reinterpret_borrow<py::object>(text);
  } else if (PyByteArray_Check(object)) {
    copy_.emplace(PyByteArray_AsString(object), static_cast<std::size_t>(PyByteArray_Size(object)));
    return;
  } else {
    throw py::type_error(std::string("expected str or bytes, not ") + Py_TYPE(object)->tp_name);
  }
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(owner_.ptr(), &data, &size) != 0) throw py::error_already_set();
  view_ = std::string_view(data, static_cast<std::size_t>(size));
}

}  // namespace tavrin::python
