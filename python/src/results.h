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
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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
  void assign(std::span<const Token> from);
};

// A str from text that the library made (always valid UTF-8).
pybind11::str utf8String(std::string_view text);

// Makes the str objects for the results of a batch: one str per distinct text, since words
// repeat. Keys are views into the results, which must outlive the cache. GIL held throughout.
class StringCache {
 public:
  pybind11::str get(std::string_view text);

 private:
  std::unordered_map<std::string_view, pybind11::str> strings_;
};

// Keeps Python's cyclic garbage collector from running while a batch's results (many lists,
// none in a cycle) are made: each collection would walk every object made so far.
class GcPause {
 public:
  GcPause();
  ~GcPause();
  GcPause(const GcPause&) = delete;
  GcPause& operator=(const GcPause&) = delete;

 private:
  bool wasEnabled_ = false;
};

// With a cache, equal texts share one str.
PyItems toPython(const Items& items, StringCache* cache = nullptr);
pybind11::list toPython(std::span<const Token> tokens, StringCache* cache = nullptr);
pybind11::list tokenTexts(std::span<const Token> tokens);  // of str

// Registers Items and Token in the module.
void bindResults(pybind11::module_& m);

}  // namespace tavrin::python
