// The Python objects that segmenting gives: Items (the classic items of one document), Token, and
// Tokens (a read-only sequence of one document's Token objects, made on first access), plus the
// owned copies of the library's results that the batch calls fill on their threads.
//
// Ownership: PyItems owns its C++ items until they are made into lists of str, then those lists;
// PyTokens owns its C++ tokens. OwnedItems / OwnedTokens own the bytes their views point into, in a
// buffer that moves with them (a std::string's short buffer would not), so they may be moved
// freely; copying is not needed and deleted. Thread safety: fill an Owned* on any thread; touch the
// Py* objects with the GIL held.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin::python {

// A copy of one document's items, independent of the Segmenter that made them.
class OwnedItems {
 public:
  OwnedItems() = default;
  OwnedItems(OwnedItems&&) noexcept = default;
  OwnedItems& operator=(OwnedItems&&) noexcept = default;
  OwnedItems(const OwnedItems&) = delete;
  OwnedItems& operator=(const OwnedItems&) = delete;

  void assign(const Items& from);

  std::vector<std::string_view> words;  // views into bytes_
  std::vector<std::string_view> runs;

 private:
  std::unique_ptr<char[]> bytes_;
};

// A copy of one document's tokens, independent of the Segmenter that made them.
class OwnedTokens {
 public:
  OwnedTokens() = default;
  OwnedTokens(OwnedTokens&&) noexcept = default;
  OwnedTokens& operator=(OwnedTokens&&) noexcept = default;
  OwnedTokens(const OwnedTokens&) = delete;
  OwnedTokens& operator=(const OwnedTokens&) = delete;

  void assign(std::span<const Token> from);

  const Token* begin() const { return tokens_.data(); }
  const Token* end() const { return tokens_.data() + tokens_.size(); }
  std::size_t size() const { return tokens_.size(); }
  const Token& operator[](std::size_t i) const { return tokens_[i]; }

 private:
  std::vector<Token> tokens_;  // texts are views into bytes_
  std::unique_ptr<char[]> bytes_;
};

// tavrin.Items: the words and runs as lists of str, made on first access from the C++ items (a
// batch's results) or given whole (segment(), unpickling).
class PyItems {
 public:
  explicit PyItems(OwnedItems items) : owned_(std::move(items)) {}
  PyItems(pybind11::list words, pybind11::list runs)
      : words_(std::move(words)), runs_(std::move(runs)) {}

  const pybind11::list& words();
  const pybind11::list& runs();
  std::size_t size() const;
  bool equals(PyItems& other);

 private:
  OwnedItems owned_;  // the source of the lists not made yet
  std::optional<pybind11::list> words_, runs_;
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

// tavrin.Tokens: one document's tokens for Python, kept as C++ tokens; a Token object is made for
// each token read (an index, an iteration) and not kept. Making Token objects costs far more than
// segmenting, and has to be done with the GIL held: a batch hands these back, so that it takes
// one small object per document, and a caller pays only for the tokens it reads. Keeping no
// list of Token objects also keeps them from Python's garbage collector.
class PyTokens {
 public:
  explicit PyTokens(OwnedTokens tokens) : owned_(std::move(tokens)) {}

  const OwnedTokens& tokens() const { return owned_; }
  pybind11::list list() const;  // a new list of Token objects

 private:
  OwnedTokens owned_;
};

// A str from text that the library made (always valid UTF-8).
pybind11::str utf8String(std::string_view text);

// Keeps Python's cyclic garbage collector from running while a batch's results (many objects,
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

pybind11::list toPython(const std::vector<std::string_view>& texts);  // of str
pybind11::list toPython(std::span<const Token> tokens);               // of Token
pybind11::list tokenTexts(std::span<const Token> tokens);             // of str

// Registers Items, Token and Tokens in the module.
void bindResults(pybind11::module_& m);

}  // namespace tavrin::python
