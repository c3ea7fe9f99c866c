// Reading the text that Python hands to the binding: a str (taken as UTF-8) or bytes / bytearray in
// a named encoding, turned into a byte view that the library segments, plus the library encoding.
//
// Ownership: a TextInput keeps a reference to the Python object (or its own copy) that its bytes
// live in, so the view stays valid while the GIL is released. Thread safety: build and destroy it
// with the GIL held; bytes() may be read from any thread.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>

#include "tavrin/encoding.h"

namespace tavrin::python {

// Maps an encoding name as Python spells it ("utf-8", "UTF8", "gbk", "cp936", "gb2312") to the
// library's encoding; None is UTF-8. Throws ValueError for any other name.
Encoding parseEncoding(const std::optional<std::string>& name);

class TextInput {
 public:
  // `text` is a str (then `encoding` must be None or UTF-8) or bytes / bytearray in `encoding`.
  // A str holding lone surrogates (which UTF-8 cannot carry) has each of them read as "?", one
  // character, so that character offsets still index the str. Throws TypeError for other types.
  TextInput(pybind11::handle text, Encoding encoding, bool encodingGiven);

  std::string_view bytes() const { return copy_ ? std::string_view(*copy_) : view_; }
  Encoding encoding() const { return encoding_; }

 private:
  pybind11::object owner_;  // the str or bytes object that view_ points into
  std::string_view view_;
  std::optional<std::string> copy_;  // a bytearray's bytes, copied: it may change meanwhile
  Encoding encoding_ = Encoding::Utf8;
};

}  // namespace tavrin::python
