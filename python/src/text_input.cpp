/*
 * Turns a Python str, bytes or bytearray into bytes for the library and settles which encoding
 * they are read in. A constructor or borrowed() first has viewOf() point at the object's own
 * storage (a bytearray is copied instead), then setEncoding() decides between the library's
 * encodings and reading as a page. The UTF-8 of a str that is not ASCII is not made at that point:
 * utf8Of() writes it later through writeUtf8(), into a string the caller supplies. The parse
 * functions turn an encoding name into the values that setEncoding() works from.
 */
#include "text_input.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace py = pybind11;

namespace tavrin::python {

namespace {

// Writes without bounds checks and returns the number of bytes written, so the caller must provide
// room for the worst case of its unit width, as utf8Of() does.
template <class Unit>
std::size_t writeUtf8(const Unit* units, std::size_t length, char* out) {
  char* at = out;
  for (std::size_t i = 0; i < length; ++i) {
    const uint32_t c = units[i];
    // The branches run from short to long forms. U+4E2D takes the three-byte one and gives E4 B8
    // AD. The surrogate test has to precede the one for 0x10000, which surrogates would pass as
    // well.
    if (c < 0x80) {
      *at++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *at++ = static_cast<char>(0xC0 | (c >> 6));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      *at++ = '?';
    } else if (c < 0x10000) {
      *at++ = static_cast<char>(0xE0 | (c >> 12));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (c >> 18));
      *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<std::size_t>(at - out);
}

}  // namespace

// Compares names in lower case with "-" and "_" dropped, so "UTF-8", "utf_8" and "Utf8" all become
// "utf8".
Encoding parseEncoding(const std::optional<std::string>& name) {
  if (!name) return Encoding::Utf8;
  std::string key;
  for (char c : *name) {
    if (c == '-' || c == '_') continue;
    // The cast to unsigned char matters: std::tolower is undefined for a negative char other than
    // EOF, which a non-ASCII byte can be.
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (key == "utf8") return Encoding::Utf8;
  // GB 2312 is a subset of GBK, and Windows code page 936 is GBK.
  if (key == "gbk" || key == "cp936" || key == "936" || key == "gb2312") return Encoding::Gbk;
  throw py::value_error("unknown encoding '" + *name + "': tavrin reads utf-8 and gbk");
}

// Tries the library's own encodings first and leaves pageEncoding empty for them; setEncoding()
// takes an empty pageEncoding to mean that no page encoding was named.
TextEncoding parseTextEncoding(const std::optional<std::string>& name) {
  TextEncoding result;
  try {
    result.encoding = parseEncoding(name);
    return result;
  } catch (const py::value_error&) {
  }
  // `name` surely holds a value here: parseEncoding() returns for None and throws only for a
  // string it does not know.
  std::string lower = *name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower != "auto" && !isKnownEncoding(*name)) {
    throw py::value_error("unknown encoding '" + *name +
                          "': ICU has no converter by that name; give one such as 'utf-8', "
                          "'gbk', 'gb18030', 'big5', 'big5-hkscs', 'utf-16le', or 'auto'");
  }
  // "AUTO" is stored as "auto", while another name keeps the spelling it was given in.
  result.pageEncoding = lower == "auto" ? "auto" : *name;
  return result;
}

// The other constructor takes hold of the text. It is told of a given encoding only when that is
// one of the library's; a page encoding is judged by setEncoding() below.
TextInput::TextInput(py::handle text, const TextEncoding& encoding, bool encodingGiven, bool html)
    : TextInput(text, encoding.encoding, encodingGiven && encoding.pageEncoding.empty()) {
  // units_ is set only for a str that is not ASCII and copy_ only for a bytearray. With neither,
  // view_ may belong to an ASCII str or to bytes, and the object's type tells which.
  const bool isBytes = units_ == nullptr && (copy_ || !PyUnicode_Check(text.ptr()));
  if (!setEncoding(encoding, encodingGiven, html, isBytes)) {
    throw py::value_error("encoding= applies to bytes; a str is already text");
  }
}

bool TextInput::borrowed(PyObject* text, const TextEncoding& encoding, bool encodingGiven,
                         bool html, TextInput& out) {
  // A bytearray fails here, since viewOf() knows only str and bytes: its copy is made by the
  // constructor alone.
  if (!out.viewOf(text)) return false;
  return out.setEncoding(encoding, encodingGiven, html, !PyUnicode_Check(text));
}

bool TextInput::setEncoding(const TextEncoding& encoding, bool encodingGiven, bool html,
                            bool isBytes) {
  const bool named = !encoding.pageEncoding.empty();
  // A str may come with an explicit UTF-8, which changes nothing, but not with GBK or a page
  // encoding, "auto" included.
  if (!isBytes && (named || (encodingGiven && encoding.encoding != Encoding::Utf8))) return false;
  encoding_ = isBytes ? encoding.encoding : Encoding::Utf8;
  asPage_ = named || html;
  if (asPage_) {
    html_ = html;
    // A str is UTF-8 by the time it is read; bytes are in the encoding named, UTF-8 by default
    // (auto with html).
    if (!isBytes) {
      pageEncoding_ = "utf-8";
    } else if (named) {
      pageEncoding_ = encoding.pageEncoding;
    } else if (encodingGiven) {
      // Without a page encoding named, this is reached only for HTML. The page options take a
      // name, so the library's encoding is turned back into one.
      pageEncoding_ = encoding.encoding == Encoding::Gbk ? "gbk" : "utf-8";
    } else {
      pageEncoding_ = html ? "auto" : "utf-8";
    }
  }
  return true;
}

bool TextInput::viewOf(PyObject* object) {
  // Both are cleared because a TextInput may be pointed at another object: bytes() looks at units_
  // first, so a stale pointer would win over the new view_.
  view_ = {};
  units_ = nullptr;
  if (PyUnicode_Check(object)) {
#if PY_VERSION_HEX < 0x030C0000
    // Before Python 3.12 a legacy str may have no canonical form yet. Making one needs the GIL,
    // which a caller of borrowed() may not hold, so this only reports failure.
    if (!PyUnicode_IS_READY(object)) return false;
#endif
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(object));
    if (PyUnicode_IS_ASCII(object)) {
      // ASCII text is its own UTF-8: no copy.
      view_ = std::string_view(static_cast<const char*>(PyUnicode_DATA(object)), length);
    } else {
      units_ = PyUnicode_DATA(object);
      length_ = length;
      kind_ = static_cast<int>(PyUnicode_KIND(object));
    }
    return true;
  }
  if (PyBytes_Check(object)) {
    view_ = std::string_view(PyBytes_AS_STRING(object),
                             static_cast<std::size_t>(PyBytes_GET_SIZE(object)));
    return true;
  }
  return false;
}

std::string_view utf8Of(int kind, const void* data, std::size_t length, std::string& out) {
  // At most 2 bytes for a 1-byte unit, 3 for a 2-byte unit (astral code points need 4-byte units).
  const std::size_t most = length * (kind == 1 ? 2 : kind == 2 ? 3 : 4);
  // Room for the worst case is made before writing: 10 units of kind 2 need at most 30 bytes. The
  // view returned covers just the n bytes written, while the string may be longer.
  if (out.size() < most) out.resize(most);
  std::size_t n = 0;
  if (kind == 1) {
    n = writeUtf8(static_cast<const uint8_t*>(data), length, out.data());
  } else if (kind == 2) {
    n = writeUtf8(static_cast<const uint16_t*>(data), length, out.data());
  } else {
    n = writeUtf8(static_cast<const uint32_t*>(data), length, out.data());
  }
  return std::string_view(out.data(), n);
}

TextInput::TextInput(py::handle text, Encoding encoding, bool encodingGiven) : encoding_(encoding) {
  PyObject* object = text.ptr();
  if (PyUnicode_Check(object)) {
    if (encodingGiven && encoding != Encoding::Utf8) {
      throw py::value_error("encoding= applies to bytes; a str is already text");
    }
    encoding_ = Encoding::Utf8;
#if PY_VERSION_HEX < 0x030C0000
    // Must happen before viewOf() below, which refuses a str that is not ready and whose result is
    // not looked at here.
    if (PyUnicode_READY(object) != 0)
      throw py::error_already_set();  // a legacy str's canonical form
#endif
  } else if (PyByteArray_Check(object)) {
    // Returns without setting owner_ or view_: copy_ owns the bytes, and bytes() and size() prefer
    // it to view_.
    copy_.emplace(PyByteArray_AsString(object), static_cast<std::size_t>(PyByteArray_Size(object)));
    return;
  } else if (!PyBytes_Check(object)) {
    throw py::type_error(std::string("expected str or bytes, not ") + Py_TYPE(object)->tp_name);
  }
  owner_ = py::reinterpret_borrow<py::object>(text);
  viewOf(object);
}

}  // namespace tavrin::python
