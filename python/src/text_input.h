// Reading the text that Python hands to the binding: a str (taken as UTF-8) or bytes / bytearray in
// a named encoding, turned into a byte view that the library segments, plus the library encoding.
// A str that is not ASCII is turned into UTF-8 by bytes(), which needs no GIL, so that a batch
// does that work on its threads.
//
// Ownership: a TextInput keeps a reference to the Python object (or its own copy) that its text
// lives in, so the text stays readable while the GIL is released (a str never changes); one made
// by borrowed() keeps none, and lives only while its caller holds the object. Thread safety: build
// and destroy it with the GIL held, or without the GIL when made by borrowed(); bytes() may be
// called from any thread, each thread with its own scratch string.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tavrin/encoding.h"
#include "tavrin/page.h"

namespace tavrin::python {

// Maps an encoding name as Python spells it ("utf-8", "UTF8", "gbk", "cp936", "gb2312") to the
// library's encoding; None is UTF-8. Throws ValueError for any other name.
Encoding parseEncoding(const std::optional<std::string>& name);

// How the segmenter's calls read bytes in `name`: through the library's encoding (UTF-8, GBK)
// when parseEncoding() knows it, else as a page (tavrin/page.h) in that ICU encoding, or "auto".
struct TextEncoding {
  Encoding encoding = Encoding::Utf8;
  std::string pageEncoding;  // non-empty: read through readPage() in this encoding
};
// Throws ValueError for a name that ICU does not know either.
TextEncoding parseTextEncoding(const std::optional<std::string>& name);

// The UTF-8 of `length` code points of a str's canonical form (`kind`: 1, 2 or 4 bytes a code
// point), written to the front of `out`, which grows when it is too short and never shrinks. A
// surrogate code point (lone in a str: Python keeps no pairs) becomes "?", one byte, as Python's
// own encode("utf-8", "replace") gives it, so that character offsets still index the str.
std::string_view utf8Of(int kind, const void* data, std::size_t length, std::string& out);

class TextInput {
 public:
  // `text` is a str (then `encoding` must be None or UTF-8) or bytes / bytearray in `encoding`.
  // Throws TypeError for other types.
  TextInput(pybind11::handle text, Encoding encoding, bool encodingGiven);
  // The same, for bytes that may be in any encoding (read as a page) or HTML.
  TextInput(pybind11::handle text, const TextEncoding& encoding, bool encodingGiven, bool html);
  // The same as the constructor above, taking no reference and calling no Python API, so that it
  // needs no GIL: for a str (in canonical form) or bytes object that the caller keeps alive.
  // Returns false, leaving `out` unusable, for anything else and for what the constructor rejects
  // (make a TextInput with the GIL held then, for its error).
  static bool borrowed(PyObject* text, const TextEncoding& encoding, bool encodingGiven, bool html,
                       TextInput& out);
  TextInput() = default;

  // The input in encoding(): the object's own bytes (bytes, an ASCII str), or the UTF-8 of a str
  // made in `scratch` (which it then views). Needs no GIL.
  std::string_view bytes(std::string& scratch) const {
    if (units_ != nullptr) return utf8Of(kind_, units_, length_, scratch);
    return copy_ ? std::string_view(*copy_) : view_;
  }
  Encoding encoding() const { return encoding_; }
  // The length of the text: bytes, or characters of a str that is not ASCII.
  std::size_t size() const {
    return units_ != nullptr ? length_ : copy_ ? copy_->size() : view_.size();
  }
  // Whether the bytes are read as a page (another encoding than UTF-8 and GBK, or HTML), with
  // these options (valid while this TextInput lives).
  bool asPage() const { return asPage_; }
  PageOptions pageOptions() const {
    PageOptions options;
    options.encoding = pageEncoding_;
    options.html = html_;
    return options;
  }

 private:
  // Points view_ or units_ at a str's or bytes object's own text; false for other objects and for
  // a str not in canonical form. Touches no reference count.
  bool viewOf(PyObject* object);
  // What `encoding` and `html` make of a text that is bytes or not: false when they do not apply
  // to it (an encoding other than UTF-8 for a str).
  bool setEncoding(const TextEncoding& encoding, bool encodingGiven, bool html, bool isBytes);

  pybind11::object owner_;  // the str or bytes object that view_ or units_ points into
  std::string_view view_;
  const void* units_ = nullptr;  // a str's code points (not ASCII): kind_ bytes each
  std::size_t length_ = 0;
  int kind_ = 0;
  std::optional<std::string> copy_;  // a bytearray's bytes, copied: it may change meanwhile
  Encoding encoding_ = Encoding::Utf8;
  bool asPage_ = false;
  bool html_ = false;
  std::string pageEncoding_;
};

}  // namespace tavrin::python
