// The Python objects that segmenting gives: Items (the classic items of one document) and Token,
// made from the library's results, and owned copies of those results for work done on other
// threads while the GIL is released.
//
// Ownership: PyItems and PyToken own their Python strings. OwnedItems / OwnedTokens own the bytes
// their views point into; they must not be copied after filling (the views would dangle), only
// moved. Thread safety: fill an Owned* on any thread; make Python objects with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin::python {

struct PyItems {
  pybind11::list words;  // str, in the order found
  pybind11::list runs;   // str, in text order
};

struct PyToken {
  pybind11::str text;
  TokenKind kind = TokenKind::Word;
  bool colocated = false;
  uint32_t pos = 0;
  std::size_t start = 0;  // characters (code points) of the input: str indexes
  std::size_t end = 0;
  std::size_t byteStart = 0;  // bytes of the input as given (UTF-8 for a str)
  std::size_t byteEnd = 0;
};

// A copy of one document's items, independent of the Segmenter that made them.
struct OwnedItems {
  std::string bytes;
  Items items;  // views into `bytes`
  void assign(const Items& from);
};

// A copy of one document's tokens, independent of the Segmenter that made them.
struct OwnedTokens {
  std::string bytes;
  std::vector<Token> tokens;  // texts are views into `bytes`
  void assign(const std::vector<Token>& from);
};

// A str from text that the library made (always valid UTF-8).
pybind11::str utf8String(std::string_view text);

PyItems toPython(const Items& items);
pybind11::list toPython(const std::vector<Token>& tokens);    // of PyToken
pybind11::list tokenTexts(const std::vector<Token>& tokens);  // of str

// Registers Items and Token in the module.
void bindResults(pybind11::module_& m);

}  // namespace tavrin::python
