// The texts of a batch (segment_many, tokenize_many), read by the batch's own threads: the calling
// thread only takes a tuple of them (the caller's tuple as it is, a list or other iterable copied
// into one), and each worker looks at its documents' objects itself, with the GIL released.
//
// Ownership: holds the tuple, and so every text object in it, for as long as it lives; no other
// Python thread can change a tuple, so the objects stay while the workers read them.
// Thread safety: build and destroy with the GIL held; borrowed() may be called from any thread.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <string>

#include "text_input.h"

namespace tavrin::python {

class BatchInputs {
 public:
  // `texts`: an iterable of str or bytes, not one str or bytes (TypeError). Throws ValueError for
  // an unknown encoding.
  BatchInputs(pybind11::handle texts, const std::optional<std::string>& encoding, bool html);

  std::size_t size() const { return size_; }
  // Document i as a TextInput that borrows its object, made without the GIL; false when it needs
  // the GIL (not a str or bytes, a str not in canonical form, a str with encoding=): then owned().
  bool borrowed(std::size_t i, TextInput& out) const {
    return TextInput::borrowed(items_[i], encoding_, encodingGiven_, html_, out);
  }
  // Document i as a TextInput of its own, with the GIL held; throws what TextInput throws.
  TextInput owned(std::size_t i) const;
  // Starts fetching document i's object into the cache (i < size()).
  void prefetch(std::size_t i) const { __builtin_prefetch(items_[i]); }

 private:
  pybind11::object tuple_;
  PyObject* const* items_ = nullptr;
  std::size_t size_ = 0;
  TextEncoding encoding_;
  bool encodingGiven_ = false;
  bool html_ = false;
};

}  // namespace tavrin::python
