// tavrin.Items and tavrin.Tokens as plain CPython types, each object one pymalloc block that holds
// its PyItems or PyTokens (results.h) by value. A batch makes one of these per document with the
// GIL held, and a pybind11 instance costs a second heap block and an entry in pybind11's table of
// live instances, made and erased again: most of what a 15-thread batch spent outside its threads.
//
// Ownership: Python owns each object; the object owns its PyItems / PyTokens.
// Thread safety: call everything here with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include "results.h"

namespace tavrin::python {

// New objects that take the results over. Throw error_already_set when out of memory.
pybind11::object makeItems(PyItems items);
pybind11::object makeTokens(PyTokens tokens);

// The PyTokens of a Tokens object, or nullptr for any other object.
const PyTokens* tokensOf(PyObject* object);

// Registers Items and Tokens in the module, with the functions that pickles rebuild them with.
void addResultTypes(pybind11::module_& m);

}  // namespace tavrin::python
