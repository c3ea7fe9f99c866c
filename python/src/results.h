// What the Python objects of segmenting hold: PyItems (the classic items of one document) and
// PyTokens (a read-only sequence of one document's tokens, each Token object made when read), over
// the results that segment() and the batch calls copy into blocks (see batch_results.h). The
// Python types themselves are result_objects.h and token_object.h.
//
// Ownership: PyItems shares the block it reads until its views are made into lists of str, then
// owns those lists; PyTokens shares its tokens' block. Thread safety: touch them with the GIL
// held.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "batch_results.h"
#include "tavrin/tavrin.h"

namespace tavrin::python {

// Tokens given back by Python (unpickled): their own copy of the texts, which the library's
// Tokens cannot be made to hold. Moves keep the views valid (the bytes are on the heap).
class TokenCopy {
 public:
  explicit TokenCopy(std::span<const Token> from);
  TokenCopy() = default;
  TokenCopy(TokenCopy&&) noexcept = default;
  TokenCopy& operator=(TokenCopy&&) noexcept = default;

  std::span<const Token> tokens() const { return tokens_; }

 private:
  std::vector<Token> tokens_;  // texts are views into bytes_
  std::unique_ptr<char[]> bytes_;
};

// tavrin.Items: the words and runs as lists of str, made on first access from the C++ items (a
// batch's results, or segment()'s) or given whole (unpickling). The lists made here are left out
// of the cyclic garbage collector (see untrackedList()).
class PyItems {
 public:
  explicit PyItems(ResultSlot slot);
  PyItems(pybind11::list words, pybind11::list runs)
      : words_(std::move(words)), runs_(std::move(runs)) {}

  const pybind11::list& words();
  const pybind11::list& runs();
  std::size_t size() const;
  bool equals(PyItems& other);

 private:
  std::shared_ptr<const void> owner_;                 // what the views below point into
  std::span<const std::string_view> cWords_, cRuns_;  // the source of the lists not made yet
  std::optional<pybind11::list> words_, runs_;
};

// tavrin.Tokens: one document's tokens for Python, kept as C++ tokens; a Token object is made for
// each token read (an index, an iteration) and not kept. Making Token objects costs far more than
// segmenting, and has to be done with the GIL held: a batch hands these back, so that it takes
// one small object per document, and a caller pays only for the tokens it reads. Keeping no
// list of Token objects also keeps them from Python's garbage collector.
class PyTokens {
 public:
  explicit PyTokens(ResultSlot slot);
  explicit PyTokens(TokenCopy tokens);

  std::span<const Token> tokens() const { return tokens_; }
  pybind11::list list() const;  // a new list of Token objects

 private:
  std::shared_ptr<const void> owner_;  // a batch's block, or an unpickled TokenCopy
  std::span<const Token> tokens_;
};

// A str from text that the library made (always valid UTF-8).
pybind11::str utf8String(std::string_view text);

// `list` (of Token objects or str, which refer to no container), taken out of the cyclic garbage
// collector: each collection that walks a kept list touches every object in it, which for a
// corpus held in memory cost more than segmenting it. Such a list can be part of a cycle only if
// the caller later puts a container into it; that cycle is then freed only by breaking it.
pybind11::list untrackedList(pybind11::list list);

pybind11::list toPython(std::span<const std::string_view> texts);  // of str
pybind11::list toPython(std::span<const Token> tokens);            // of Token
pybind11::list tokenTexts(std::span<const Token> tokens);          // of str

// Tokens compare equal to any sequence of equal Token objects: other Tokens, a list, a tuple
// (anything else: NotImplemented).
pybind11::object tokensEqual(const PyTokens& self, pybind11::handle other);
// tokens[i] for an int i (negative from the end) or a slice (a list).
pybind11::object tokenAt(const PyTokens& self, pybind11::handle index);
// Tokens from a pickled list of Token objects.
PyTokens tokensFrom(const pybind11::list& list);

// Registers Items, Token and Tokens in the module.
void bindResults(pybind11::module_& m);

}  // namespace tavrin::python
