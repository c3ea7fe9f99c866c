#include "token_object.h"

#include <structmember.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "results.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

constexpr std::size_t kKinds = static_cast<std::size_t>(TokenKind::Run) + 1;

// "word", "stretch", ... as interned str, made once: every Token's kind is one of these.
std::array<PyObject*, kKinds> kindNames{};

// Filled in by addTokenType() (all fields zero until then).
PyTypeObject tokenType{};

TokenObject* asToken(PyObject* o) {
  return reinterpret_cast<TokenObject*>(o);
}

void tokenDealloc(PyObject* self) {
  Py_XDECREF(asToken(self)->text);
  Py_TYPE(self)->tp_free(self);
}

PyObject* tokenKind(PyObject* self, void*) {
  PyObject* name = kindNames[static_cast<std::size_t>(asToken(self)->kind)];
  Py_INCREF(name);
  return name;
}

bool sameFields(const TokenObject* a, const TokenObject* b) {
  return a->kind == b->kind && a->colocated == b->colocated && a->pos == b->pos &&
         a->start == b->start && a->end == b->end && a->byteStart == b->byteStart &&
         a->byteEnd == b->byteEnd;
}

PyObject* tokenCompare(PyObject* a, PyObject* b, int op) {
  if ((op != Py_EQ && op != Py_NE) || !isToken(b)) Py_RETURN_NOTIMPLEMENTED;
  bool equal = sameFields(asToken(a), asToken(b));
  if (equal) {
    const int same = PyUnicode_Compare(asToken(a)->text, asToken(b)->text);
    if (same == -1 && PyErr_Occurred()) return nullptr;
    equal = same == 0;
  }
  return PyBool_FromLong((op == Py_EQ) == equal);
}

PyObject* tokenRepr(PyObject* self) {
  const TokenObject* t = asToken(self);
  PyObject* text = PyObject_Repr(t->text);
  if (text == nullptr) return nullptr;
  const std::string rest =
      std::string(", kind='") + tokenKindName(t->kind) + "', pos=" + std::to_string(t->pos) +
      ", start=" + std::to_string(t->start) + ", end=" + std::to_string(t->end) +
      (t->colocated ? ", colocated=True)" : ")");
  PyObject* repr = PyUnicode_FromFormat("Token(%U%s", text, rest.c_str());
  Py_DECREF(text);
  return repr;
}

PyObject* tokenState(const TokenObject* t) {
  return Py_BuildValue("(OiNInnnn)", t->text, static_cast<int>(t->kind),
                       PyBool_FromLong(t->colocated), t->pos, t->start, t->end, t->byteStart,
                       t->byteEnd);
}

// Pickles as _tavrin._token(text, kind, colocated, pos, start, end, byte_start, byte_end).
PyObject* tokenReduce(PyObject* self, PyObject*) {
  static PyObject* rebuild = nullptr;
  if (rebuild == nullptr) {
    PyObject* module = PyImport_ImportModule("tavrin._tavrin");
    if (module == nullptr) return nullptr;
    rebuild = PyObject_GetAttrString(module, "_token");
    Py_DECREF(module);
    if (rebuild == nullptr) return nullptr;
  }
  PyObject* state = tokenState(asToken(self));
  if (state == nullptr) return nullptr;
  return Py_BuildValue("(ON)", rebuild, state);
}

PyMemberDef tokenMembers[] = {
    {"text", T_OBJECT_EX, offsetof(TokenObject, text), READONLY, nullptr},
    {"pos", T_UINT, offsetof(TokenObject, pos), READONLY, nullptr},
    {"colocated", T_BOOL, offsetof(TokenObject, colocated), READONLY, nullptr},
    {"start", T_PYSSIZET, offsetof(TokenObject, start), READONLY, nullptr},
    {"end", T_PYSSIZET, offsetof(TokenObject, end), READONLY, nullptr},
    {"byte_start", T_PYSSIZET, offsetof(TokenObject, byteStart), READONLY, nullptr},
    {"byte_end", T_PYSSIZET, offsetof(TokenObject, byteEnd), READONLY, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};

PyGetSetDef tokenGetSet[] = {
    {"kind", tokenKind, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

PyMethodDef tokenMethods[] = {
    {"__reduce__", tokenReduce, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// A new Token, its text already a new reference (stolen); nullptr when out of memory.
PyObject* newToken(PyObject* text, TokenKind kind, bool colocated, unsigned int pos,
                   Py_ssize_t start, Py_ssize_t end, Py_ssize_t byteStart, Py_ssize_t byteEnd) {
  TokenObject* t = PyObject_New(TokenObject, &tokenType);
  if (t == nullptr) {
    Py_DECREF(text);
    return nullptr;
  }
  t->text = text;
  t->start = start;
  t->end = end;
  t->byteStart = byteStart;
  t->byteEnd = byteEnd;
  t->pos = pos;
  t->colocated = colocated ? 1 : 0;
  t->kind = kind;
  return reinterpret_cast<PyObject*>(t);
}

// _tavrin._token(text, kind, colocated, pos, start, end, byte_start, byte_end): a pickled Token.
PyObject* rebuildToken(PyObject*, PyObject* args) {
  PyObject* text = nullptr;
  int kind = 0, colocated = 0;
  unsigned int pos = 0;
  Py_ssize_t start = 0, end = 0, byteStart = 0, byteEnd = 0;
  if (!PyArg_ParseTuple(args, "UipInnnn", &text, &kind, &colocated, &pos, &start, &end, &byteStart,
                        &byteEnd)) {
    return nullptr;
  }
  if (kind < 0 || static_cast<std::size_t>(kind) >= kKinds) {
    PyErr_Format(PyExc_ValueError, "a Token's kind is 0..%d, not %d", int{kKinds - 1}, kind);
    return nullptr;
  }
  Py_INCREF(text);
  return newToken(text, static_cast<TokenKind>(kind), colocated != 0, pos, start, end, byteStart,
                  byteEnd);
}

PyMethodDef rebuildDef = {"_token", rebuildToken, METH_VARARGS, "Rebuilds a pickled Token."};

// The str of recent short token texts, one per slot of a fixed table chosen by the text's hash:
// most tokens of a corpus are a few thousand common words, and sharing their str (immutable, so
// no caller can tell) saves decoding, an allocation and a free each, and the memory. The table
// never grows; a text whose slot holds another text replaces it. Guarded by the GIL.
struct TextSlot {
  PyObject* str = nullptr;  // a strong reference, kept for the module's life
  uint8_t size = 0;
  char bytes[23] = {};
};
constexpr std::size_t kTextSlots = 8192;
TextSlot textSlots[kTextSlots];

}  // namespace

PyObject* textString(std::string_view text) {
  if (text.size() > sizeof(TextSlot::bytes)) {
    return PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
  }
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  TextSlot& slot = textSlots[h % kTextSlots];
  if (slot.str == nullptr || slot.size != text.size() ||
      std::memcmp(slot.bytes, text.data(), text.size()) != 0) {
    PyObject* str =
        PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), nullptr);
    if (str == nullptr) return nullptr;
    Py_XSETREF(slot.str, str);
    slot.size = static_cast<uint8_t>(text.size());
    if (!text.empty()) std::memcpy(slot.bytes, text.data(), text.size());
  }
  Py_INCREF(slot.str);
  return slot.str;
}

py::object makeToken(const Token& t) {
  PyObject* text = textString(t.text);
  if (text == nullptr) throw py::error_already_set();
  PyObject* token =
      newToken(text, t.kind, t.colocated, t.position, static_cast<Py_ssize_t>(t.charStart),
               static_cast<Py_ssize_t>(t.charEnd), static_cast<Py_ssize_t>(t.start),
               static_cast<Py_ssize_t>(t.end));
  if (token == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(token);
}

bool isToken(PyObject* object) {
  return PyObject_TypeCheck(object, &tokenType);
}

Token tokenOf(PyObject* object) {
  const TokenObject* t = asToken(object);
  Py_ssize_t size = 0;
  const char* text = PyUnicode_AsUTF8AndSize(t->text, &size);
  if (text == nullptr) throw py::error_already_set();
  return Token{std::string_view(text, static_cast<std::size_t>(size)),
               t->kind,
               t->colocated != 0,
               t->pos,
               static_cast<std::size_t>(t->byteStart),
               static_cast<std::size_t>(t->byteEnd),
               static_cast<std::size_t>(t->start),
               static_cast<std::size_t>(t->end)};
}

void addTokenType(py::module_& m) {
  for (std::size_t k = 0; k < kKinds; ++k) {
    kindNames[k] = PyUnicode_InternFromString(tokenKindName(static_cast<TokenKind>(k)));
    if (kindNames[k] == nullptr) throw py::error_already_set();
  }
  Py_SET_REFCNT(reinterpret_cast<PyObject*>(&tokenType), 1);  // a static type is never freed
  tokenType.tp_name = "tavrin._tavrin.Token";
  tokenType.tp_basicsize = sizeof(TokenObject);
  tokenType.tp_flags = Py_TPFLAGS_DEFAULT;
  tokenType.tp_doc =
      "One token: `text` (normalised: simplified, lower case), `kind` ('word', "
      "'stretch', 'char', 'number', 'latin' or 'run'), `pos` (phrase position: the "
      "unit it starts at, counting each Han character and each other run as one "
      "unit from 0), `colocated` (follows the piece that holds its start), `start` / "
      "`end` (character indexes of the input: for a str, text[start:end] is the "
      "token's source text) and `byte_start` / `byte_end` (byte offsets into the "
      "input as given: its UTF-8 for a str).";
  tokenType.tp_dealloc = tokenDealloc;
  tokenType.tp_repr = tokenRepr;
  tokenType.tp_hash = PyObject_HashNotImplemented;
  tokenType.tp_richcompare = tokenCompare;
  tokenType.tp_members = tokenMembers;
  tokenType.tp_getset = tokenGetSet;
  tokenType.tp_methods = tokenMethods;
  if (PyType_Ready(&tokenType) != 0) throw py::error_already_set();
  Py_INCREF(&tokenType);
  m.attr("Token") = py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(&tokenType));
  // A plain C function whose self is the module, so that pickle finds it by name (a pybind11
  // function's self is a capsule, which pickle cannot save).
  PyObject* rebuild = PyCFunction_NewEx(&rebuildDef, m.ptr(), m.attr("__name__").ptr());
  if (rebuild == nullptr) throw py::error_already_set();
  m.attr("_token") = py::reinterpret_steal<py::object>(rebuild);
}

}  // namespace tavrin::python
