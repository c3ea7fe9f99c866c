// tavrin.Token as a plain CPython type rather than a pybind11 class: tokenize() makes one object
// per token, and a pybind11 instance costs a heap copy of the value and an entry in pybind11's
// table of live instances (a hash insert, then a hash erase when it dies), which took more time
// than segmenting. A Token here is one pymalloc block: its text (a str), its kind (one of six
// interned str, shared) and its numbers. It holds no container, so it stays out of the cyclic
// garbage collector.
//
// Ownership: Python owns each Token; the kind strings live as long as the module.
// Thread safety: call everything here with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <string_view>

#include "tavrin/tavrin.h"

namespace tavrin::python {

struct TokenObject {
  PyObject_HEAD PyObject* text;   // str, never null
  Py_ssize_t start, end;          // characters (code points) of the input: str indexes
  Py_ssize_t byteStart, byteEnd;  // bytes of the input as given (UTF-8 for a str)
  unsigned int pos;
  char colocated;  // 0 or 1 (a member of type T_BOOL)
  TokenKind kind;
};

// A new Token object for `t`, its offsets in characters (start/end) and bytes (byte_start/byte_end)
// taken from the library's token. Throws error_already_set when Python has no memory left.
pybind11::object makeToken(const Token& t);

bool isToken(PyObject* object);

// A new reference to a str of a token's text (valid UTF-8), or nullptr with the error set. Short
// texts come from a fixed table of recent ones (a str is immutable: sharing it shows only to `is`).
PyObject* textString(std::string_view text);

// The token that a Token object holds, its text a view into the object's str (valid while the
// object lives). `object` must be a Token.
Token tokenOf(PyObject* object);

// Registers the type as `Token` in the module, with the function that pickles rebuild it with.
void addTokenType(pybind11::module_& m);

}  // namespace tavrin::python
