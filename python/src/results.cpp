#include "results.h"

#include <string_view>

namespace py = pybind11;

namespace tavrin::python {

namespace {

py::str makeString(std::string_view text, StringCache* cache) {
  return cache != nullptr ? cache->get(text) : utf8String(text);
}

py::list stringList(const std::vector<std::string_view>& texts, StringCache* cache) {
  py::list list(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i),
                    makeString(texts[i], cache).release().ptr());
  }
  return list;
}

// Re-points `views` (taken from somewhere else) into `bytes`, which receives their text.
void copyViews(std::vector<std::string_view>& views, std::string& bytes) {
  for (std::string_view& v : views) {
    const std::size_t at = bytes.size();
    bytes += v;
    v = std::string_view(bytes).substr(at, v.size());
  }
}

std::size_t totalSize(const std::vector<std::string_view>& views) {
  std::size_t n = 0;
  for (std::string_view v : views) n += v.size();
  return n;
}

std::string itemsRepr(const PyItems& items) {
  return "Items(words=" + py::repr(items.words).cast<std::string>() +
         ", runs=" + py::repr(items.runs).cast<std::string>() + ")";
}

std::string tokenRepr(const PyToken& t) {
  std::string s = "Token(" + py::repr(t.text).cast<std::string>() + ", kind='" +
                  tokenKindName(t.kind) + "', pos=" + std::to_string(t.pos) +
                  ", start=" + std::to_string(t.start) + ", end=" + std::to_string(t.end);
  if (t.colocated) s += ", colocated=True";
  return s + ")";
}

bool sameToken(const PyToken& a, const PyToken& b) {
  return a.kind == b.kind && a.colocated == b.colocated && a.pos == b.pos && a.start == b.start &&
         a.end == b.end && a.byteStart == b.byteStart && a.byteEnd == b.byteEnd &&
         a.text.equal(b.text);
}

}  // namespace

py::str utf8String(std::string_view text) {
  PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
  if (s == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(s);
}

py::str StringCache::get(std::string_view text) {
  auto [it, added] = strings_.try_emplace(text);
  if (added) it->second = utf8String(text);
  return it->second;
}

GcPause::GcPause() : wasEnabled_(PyGC_Disable() != 0) {}

GcPause::~GcPause() {
  if (wasEnabled_) PyGC_Enable();
}

void OwnedItems::assign(const Items& from) {
  items = from;
  bytes.clear();
  // Reserved in full first, so that the views taken while appending stay valid.
  bytes.reserve(totalSize(from.words) + totalSize(from.runs));
  copyViews(items.words, bytes);
  copyViews(items.runs, bytes);
}

void OwnedTokens::assign(std::span<const Token> from) {
  tokens.assign(from.begin(), from.end());
  std::size_t n = 0;
  for (const Token& t : from) n += t.text.size();
  bytes.clear();
  bytes.reserve(n);
  for (Token& t : tokens) {
    const std::size_t at = bytes.size();
    bytes += t.text;
    t.text = std::string_view(bytes).substr(at, t.text.size());
  }
}

PyItems toPython(const Items& items, StringCache* cache) {
  return PyItems{stringList(items.words, cache), stringList(items.runs, cache)};
}

py::list toPython(std::span<const Token> tokens, StringCache* cache) {
  py::list list(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    PyToken token{makeString(t.text, cache),
                  t.kind,
                  t.colocated,
                  t.position,
                  t.charStart,
                  t.charEnd,
                  t.start,
                  t.end};
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i),
                    py::cast(std::move(token)).release().ptr());
  }
  return list;
}

py::list tokenTexts(std::span<const Token> tokens) {
  py::list list(tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    PyList_SET_ITEM(list.ptr(), static_cast<Py_ssize_t>(i),
                    utf8String(tokens[i].text).release().ptr());
  }
  return list;
}

void bindResults(py::module_& m) {
  py::class_<PyItems>(m, "Items",
                      "The classic items of one document: `words` (dictionary words and the "
                      "unmatched stretches of two or more characters, in the order found), then "
                      "`runs` (the runs of one kind of character: Han, number, Latin, in text "
                      "order). Each string appears once per document. Iterating gives the words, "
                      "then the runs, as `tavrin segment` prints them.")
      .def_readonly("words", &PyItems::words)
      .def_readonly("runs", &PyItems::runs)
      .def("__len__", [](const PyItems& i) { return i.words.size() + i.runs.size(); })
      .def("__iter__",
           [](const PyItems& i) {
             py::list all = i.words + i.runs;
             return py::iter(all);
           })
      .def("__eq__",
           [](const PyItems& a, const PyItems& b) {
             return a.words.equal(b.words) && a.runs.equal(b.runs);
           })
      .def("__repr__", &itemsRepr)
      .def(py::pickle([](const PyItems& i) { return py::make_tuple(i.words, i.runs); },
                      [](py::tuple t) {
                        return PyItems{t[0].cast<py::list>(), t[1].cast<py::list>()};
                      }));

  py::class_<PyToken>(m, "Token",
                      "One token: `text` (normalised: simplified, lower case), `kind` ('word', "
                      "'stretch', 'char', 'number', 'latin' or 'run'), `pos` (phrase position from "
                      "0), `colocated` (lies inside a piece and shares its position), `start` / "
                      "`end` (character indexes of the input: for a str, text[start:end] is the "
                      "token's source text) and `byte_start` / `byte_end` (byte offsets into the "
                      "input as given: its UTF-8 for a str).")
      .def_readonly("text", &PyToken::text)
      .def_property_readonly("kind", [](const PyToken& t) { return tokenKindName(t.kind); })
      .def_readonly("pos", &PyToken::pos)
      .def_readonly("colocated", &PyToken::colocated)
      .def_readonly("start", &PyToken::start)
      .def_readonly("end", &PyToken::end)
      .def_readonly("byte_start", &PyToken::byteStart)
      .def_readonly("byte_end", &PyToken::byteEnd)
      .def("__eq__", &sameToken)
      .def("__repr__", &tokenRepr)
      .def(py::pickle(
          [](const PyToken& t) {
            return py::make_tuple(t.text, static_cast<int>(t.kind), t.colocated, t.pos, t.start,
                                  t.end, t.byteStart, t.byteEnd);
          },
          [](py::tuple s) {
            return PyToken{s[0].cast<py::str>(),     static_cast<TokenKind>(s[1].cast<int>()),
                           s[2].cast<bool>(),        s[3].cast<uint32_t>(),
                           s[4].cast<std::size_t>(), s[5].cast<std::size_t>(),
                           s[6].cast<std::size_t>(), s[7].cast<std::size_t>()};
          }));
}

}  // namespace tavrin::python
