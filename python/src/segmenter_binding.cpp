/*
 * Exposes the C++ segmenter to Python as a Segmenter class, plus module functions over raw WARC
 * and page bytes. A call reads its arguments first, works under the segmenter's mutex, and makes
 * Python objects once it holds the GIL. Single documents come in through hand-written entry points
 * and withScratch(), which reuses the segmenter's buffers; the chunk calls use locked(), whose
 * results belong to the caller. Batches take just a reference to the dictionary and run without
 * the mutex. A thread must not wait for the mutex while it holds the GIL, because the mutex's
 * holder may be waiting for the GIL.
 */
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch.h"
#include "batch_inputs.h"
#include "batch_object.h"
#include "bindings.h"
#include "fast_arguments.h"
#include "json_lines.h"
#include "result_objects.h"
#include "results.h"
#include "tavrin/query.h"
#include "text_input.h"
#include "warc_chunks.h"

namespace py = pybind11;

namespace tavrin::python {

namespace {

using OptionalName = std::optional<std::string>;

// Lowers ASCII letters only, whatever the locale: 'Q' is 81, and 81 - 65 + 97 gives 113, 'q'.
// Other bytes, those of multi-byte UTF-8 characters included, pass unchanged.
std::string lowerCase(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return s;
}

// The most UTF-8 scratch, and the most items or tokens, that a Segmenter keeps between calls.
constexpr std::size_t kKeptUtf8Bytes = 1 << 20;
// Worked out, the two limits are 1,048,576 bytes and 65,536 entries. The checks use >, so a buffer
// of exactly that size is still kept.
constexpr std::size_t kKeptResults = 1 << 16;

// `stopWords` must outlive the options' use.
TokenOptions tokenOptions(const std::string& mode, bool wholeRuns, bool characterModel = false,
                          bool pinyin = false,
                          const std::shared_ptr<const StopWords>& stopWords = nullptr) {
  TokenOptions options;
  // The match is exact, so 'Index' is refused like any unknown word. The mode is parsed first
  // because it decides which of the flags below are allowed.
  if (mode == "index") {
    options.mode = TokenMode::Index;
  } else if (mode == "query") {
    options.mode = TokenMode::Query;
  } else {
    throw py::value_error("mode must be 'index' or 'query', not '" + mode + "'");
  }
  // Flags meant for index mode raise an error in query mode instead of being dropped in silence,
  // so a caller finds out that whole_runs=True had no effect there.
  if (wholeRuns && options.mode == TokenMode::Query) {
    throw py::value_error("whole_runs applies to mode='index' only");
  }
  if (pinyin && options.mode == TokenMode::Query) {
    throw py::value_error("pinyin applies to mode='index' only (a query of pinyin is Latin)");
  }
  options.wholeRuns = wholeRuns;
  options.characterModel = characterModel;
  options.pinyin = pinyin;
  // Null when there are no stop words. The options own nothing here, so a caller that has some
  // keeps the shared_ptr in a local variable declared ahead of them.
  options.stopWords = stopWords.get();
  return options;
}

// Zero stands for "not given", which the batch calls document as all cores. A caller's own 0 or
// negative number is refused, so it cannot be taken for that default, and the cast to unsigned
// sees only values from 1 up.
unsigned threadCount(const std::optional<int>& threads) {
  if (!threads) return 0;
  if (*threads < 1) throw py::value_error("threads must be at least 1");
  return static_cast<unsigned>(*threads);
}

// The document's items or tokens: straight from its bytes, or through readPage() when it is in
// another encoding than UTF-8 and GBK, or HTML (offsets then into its bytes all the same).
void segmentInput(Segmenter& s, const TextInput& input, std::string_view bytes, Items& out) {
  if (!input.asPage()) return s.segment(bytes, out, input.encoding());
  // One page per thread, so batch workers do not share it and its buffers can be reused from call
  // to call. The next readPage() on the same thread overwrites it, so nothing may rely on it after
  // the call.
  thread_local PageText page;
  readPage(bytes, input.pageOptions(), page);
  s.segment(page, out);
}

// The counterpart of segmentInput() for tokens. Single calls and batches both come through here,
// so they treat encodings and HTML alike. In a batch, several threads read the same options
// object, which is why it is const.
void tokenizeInput(Segmenter& s, const TextInput& input, std::string_view bytes,
                   const TokenOptions& options, Tokens& out) {
  if (!input.asPage()) return s.tokenize(bytes, options, out, input.encoding());
  thread_local PageText page;
  readPage(bytes, input.pageOptions(), page);
  s.tokenize(page, options, out);
}

// Runs `work(segmenter)` on the segmenter's own tavrin::Segmenter with the GIL released and the
// segmenter's mutex held, then `convert(result)` with the GIL held again and the mutex free (the
// result is the caller's own, independent of the segmenter).
template <class Work, class Convert>
auto locked(PySegmenter& self, Work work, Convert convert) {
  auto result = [&] {
    py::gil_scoped_release release;
    // Declared after the GIL release and so destroyed before it: the mutex is already free when
    // this thread waits to get the GIL back.
    const std::lock_guard lock(self.mutex);
    return work(self.segmenter);
  }();
  // result is a named variable, so convert() gets an lvalue. That is why the callers' lambdas take
  // a non-const reference and move out of it themselves.
  return convert(result);
}

// The dictionary the segmenter uses now, a shared reference of the caller's own: a batch keeps it
// to its end, whatever add_word() and the like put in the segmenter's place meanwhile (they free
// the dictionary they replace once nothing holds it). Waits for the mutex with the GIL released
// unless it is free.
Dictionary currentDictionary(PySegmenter& self) {
  // try_to_lock cannot block, so it may be done with the GIL held. When the mutex is free, this
  // saves giving up the GIL and taking it back.
  std::unique_lock lock(self.mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    py::gil_scoped_release release;
    lock.lock();
  }
  // The returned value is made before the lock is destroyed, so _use_dictionary cannot replace the
  // segmenter in the middle of the copy.
  return self.segmenter.dictionary();
}

// Texts up to this size (bytes, or characters of a str) are segmented with the GIL held: for
// them, releasing the GIL and taking it back costs about as much as segmenting them.
constexpr std::size_t kGilHeldText = 2048;

// work(segmenter) with the segmenter's mutex held, then convert() with the GIL held and the mutex
// still held, so that convert() may read the segmenter's scratch. The GIL is released for work()
// unless the text is short (`textSize`) and the mutex free. Every caller that has to wait for the
// mutex waits with the GIL released, so none waits for it holding the GIL.
template <class Work, class Convert>
auto withScratch(PySegmenter& self, std::size_t textSize, Work work, Convert convert) {
  // Deferred because the two branches lock in different ways. Either way the mutex stays locked
  // until this function returns or throws.
  std::unique_lock lock(self.mutex, std::defer_lock);
  // A size of exactly 2048 still counts as short. When another thread has the mutex, try_lock()
  // fails at once, and even a short text goes to the other branch, which waits without the GIL.
  if (textSize <= kGilHeldText && lock.try_lock()) {
    work(self.segmenter);
  } else {
    // This block ends by taking the GIL back while the mutex stays locked, since convert() needs
    // both. As work() may run without the GIL, it must not create or change Python objects.
    py::gil_scoped_release release;
    lock.lock();
    work(self.segmenter);
  }
  // Swapping with an empty string gives the memory back, which clear() need not do. convert() runs
  // after this, so it must not read self.utf8.
  if (self.utf8.size() > kKeptUtf8Bytes) std::string().swap(self.utf8);
  auto result = convert();
  // Has to come after convert(), which may read these tokens.
  if (self.tokens.size() > kKeptResults) self.tokens = Tokens();
  return result;
}

// segment(text, encoding=None, html=False) and tokenize(text, mode="index", whole_runs=False,
// character_model=False, encoding=None, html=False, *, stop_words=None, pinyin=False).
py::object segmentText(PySegmenter& self, py::handle text, const OptionalName& encoding,
                       bool html) {
  // Built before the mutex is taken, so a bad argument raises without waiting for other threads.
  // has_value() is passed separately because an encoding the caller named and the default one
  // could otherwise not be told apart; HTML input, for one, uses 'auto' unless an encoding was
  // given.
  const TextInput input(text, parseTextEncoding(encoding), encoding.has_value(), html);
  ResultSlot slot;
  return withScratch(
      self, input.size(),
      [&](Segmenter& s) {
        segmentInput(s, input, input.bytes(self.utf8), self.items);
        // From here on the result lives in the slot, not in self.items. That is why the items can
        // be dropped on the next line, while tokenizeText() has to keep its tokens until convert()
        // has read them.
        slot = self.writer.add(self.items);
        if (self.items.size() > kKeptResults) self.items = Items();
      },
      [&] { return makeItems(PyItems(std::move(slot))); });
}

py::object tokenizeText(PySegmenter& self, py::handle text, const std::string& mode, bool wholeRuns,
                        bool characterModel, const OptionalName& encoding, bool html,
                        py::handle stopWordsValue, bool pinyin) {
  // Held in a local for the whole call, because the options below carry only a raw pointer to the
  // stop words.
  const std::shared_ptr<const StopWords> stopWords = stopWordsFrom(stopWordsValue);
  const TokenOptions options = tokenOptions(mode, wholeRuns, characterModel, pinyin, stopWords);
  const TextInput input(text, parseTextEncoding(encoding), encoding.has_value(), html);
  // toPython() reads self.tokens, so the list is built inside convert(), while the mutex still
  // keeps another call from refilling them.
  return withScratch(
      self, input.size(),
      [&](Segmenter& s) { tokenizeInput(s, input, input.bytes(self.utf8), options, self.tokens); },
      [&] { return py::object(untrackedList(toPython(self.tokens))); });
}

// The order here fixes each parameter's index: fastSegment() reads v[1] as encoding and v[2] as
// html. A name added to the array needs its reader at the same index.
constexpr const char* kSegmentNames[] = {"text", "encoding", "html"};
constexpr Parameters kSegment{"segment", kSegmentNames, 3};
constexpr const char* kTokenizeNames[] = {"text",     "mode", "whole_runs", "character_model",
                                          "encoding", "html", "stop_words", "pinyin"};
// Six of the eight names may be given by position. The last two, stop_words and pinyin, are
// keyword-only, as the signature in tokenizeDef shows.
constexpr Parameters kTokenize{"tokenize", kTokenizeNames, 6};

// CPython calls this directly, without pybind11's argument handling. Returning null tells it that
// a Python exception is set, so a helper that reports failure here must have set one.
PyObject* fastSegment(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  PyObject* v[std::size(kSegmentNames)];
  if (!readArguments(kSegment, args, nargs, kwnames, v)) return nullptr;
  PySegmenter* segmenter = instanceValue<PySegmenter>(self);
  if (segmenter == nullptr) return nullptr;
  // The arguments are converted inside translated() as well, because conversion can throw and a
  // C++ exception must not escape into CPython's C code.
  return translated([&] {
    return segmentText(*segmenter, v[0], optionalStringArgument(kSegment, 1, v[1]),
                       boolArgument(kSegment, 2, v[2], false));
  });
}

PyObject* fastTokenize(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  PyObject* v[std::size(kTokenizeNames)];
  if (!readArguments(kTokenize, args, nargs, kwnames, v)) return nullptr;
  PySegmenter* segmenter = instanceValue<PySegmenter>(self);
  if (segmenter == nullptr) return nullptr;
  return translated([&] {
    const Parameters& p = kTokenize;
    // An omitted argument is a null entry in v, and the reader functions are given the default to
    // use for it. stop_words is passed on as a plain object without a reader, so its null is
    // turned into None here.
    return tokenizeText(*segmenter, v[0], stringArgument(p, 1, v[1], "index"),
                        boolArgument(p, 2, v[2], false), boolArgument(p, 3, v[3], false),
                        optionalStringArgument(p, 4, v[4]), boolArgument(p, 5, v[5], false),
                        v[6] != nullptr ? v[6] : Py_None, boolArgument(p, 7, v[7], false));
  });
}

// _token_texts(text, mode, character_model=False): the token texts alone, for the shortcuts.
constexpr const char* kTokenTextsNames[] = {"text", "mode", "character_model"};
// The 2 at the end makes text and mode required, in line with the signature above, where only
// character_model has a default.
constexpr Parameters kTokenTexts{"_token_texts", kTokenTextsNames, 3, 2};

PyObject* fastTokenTexts(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                         PyObject* kwnames) {
  PyObject* v[std::size(kTokenTextsNames)];
  if (!readArguments(kTokenTexts, args, nargs, kwnames, v)) return nullptr;
  PySegmenter* segmenter = instanceValue<PySegmenter>(self);
  if (segmenter == nullptr) return nullptr;
  return translated([&] {
    PySegmenter& seg = *segmenter;
    const TokenOptions options = tokenOptions(stringArgument(kTokenTexts, 1, v[1], ""), false,
                                              boolArgument(kTokenTexts, 2, v[2], false));
    // This call has no encoding or html parameter: the input is taken as UTF-8, and tokenize()
    // gets its bytes directly instead of through tokenizeInput().
    const TextInput input(v[0], Encoding::Utf8, false);
    return withScratch(
        seg, input.size(),
        [&](Segmenter& s) {
          s.tokenize(input.bytes(seg.utf8), options, seg.tokens, input.encoding());
        },
        [&] { return py::object(untrackedList(tokenTexts(seg.tokens))); });
  });
}

// PyMethodDef has one function pointer type for all calling conventions, and the flags tell
// CPython which signature is really behind it. A function cast here must therefore be listed with
// METH_FASTCALL | METH_KEYWORDS.
template <class F>
PyCFunction asMethod(F f) {
  // Through void (*)(void), as CPython's own tables cast a METH_FASTCALL function.
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(f));
}

// A method object keeps pointing to its PyMethodDef, so these tables have static storage and must
// not become locals. In the text, the part before the "--" line is the signature that
// inspect.signature() and help() show; the rest is the docstring.
PyMethodDef segmentDef = {
    "segment", asMethod(fastSegment), METH_FASTCALL | METH_KEYWORDS,
    "segment($self, /, text, encoding=None, html=False)\n--\n\n"
    "The classic items of one document (str, or bytes in `encoding`: 'utf-8', the "
    "default, 'gbk', any encoding ICU knows such as 'gb18030' or 'big5', or 'auto'), as "
    "`tavrin segment` gives them; html=True extracts the text of an HTML page first."};
PyMethodDef tokenTextsDef = {"_token_texts", asMethod(fastTokenTexts),
                             METH_FASTCALL | METH_KEYWORDS, nullptr};
PyMethodDef tokenizeDef = {
    "tokenize", asMethod(fastTokenize), METH_FASTCALL | METH_KEYWORDS,
    "tokenize($self, /, text, mode='index', whole_runs=False, character_model=False, "
    "encoding=None, html=False, *, stop_words=None, pinyin=False)\n--\n\n"
    "The tokens of one document, in text order: mode='index' (pieces and the shorter "
    "words inside them, colocated) or mode='query' (the pieces only). whole_runs also "
    "gives each Han run of 3+ characters whole (index mode); character_model joins the "
    "path's single characters into the words of the dictionary's character model. "
    "html=True extracts the text of an HTML page first (encoding 'auto' unless given); "
    "offsets point into the page. stop_words (a StopWords, a path or a list of str) gives "
    "no token for those words; pinyin (index mode) adds each Han token's pinyin in full "
    "and by initials, colocated."};

// Copies the output into a new Python bytes object, so it needs the GIL. locked() provides that by
// calling it as part of convert().
py::tuple chunkTuple(ChunkResult&& r) {
  return py::make_tuple(py::bytes(r.output), r.lines, r.linesWithBadBytes);
}

// Checks the type rather than converting, so a str or a bytearray is refused. The returned object
// holds a reference of its own, which keeps the data alive while the GIL is released.
py::bytes chunkBytes(py::handle data) {
  if (!py::isinstance<py::bytes>(data)) throw py::type_error("chunk must be bytes");
  return py::reinterpret_borrow<py::bytes>(data);
}

// Nothing is copied: the view points into the bytes object and is valid only while b lives. Asking
// for the size also lets data with zero bytes inside through; without a size pointer, CPython
// raises an error for it.
std::string_view bytesView(const py::bytes& b) {
  char* data = nullptr;
  Py_ssize_t size = 0;
  if (PyBytes_AsStringAndSize(b.ptr(), &data, &size) != 0) throw py::error_already_set();
  return std::string_view(data, static_cast<std::size_t>(size));
}

}  // namespace

// The segmenter is built from the member, because the parameter has already been moved from. The
// class must therefore declare dictionary before segmenter, as members are initialised in
// declaration order. If the object is not a Dictionary, the cast throws and no PySegmenter is
// made.
PySegmenter::PySegmenter(py::object dictionaryObject)
    : dictionary(std::move(dictionaryObject)), segmenter(dictionary.cast<const Dictionary&>()) {}

void bindSegmenter(py::module_& m) {
  py::class_<PySegmenter>(m, "Segmenter",
                          "Segments documents with one dictionary. Python threads may share a "
                          "Segmenter (calls take turns); segment_many / tokenize_many use all "
                          "cores.")
      .def(py::init<py::object>(), py::arg("dictionary"))
      .def_readonly("dictionary", &PySegmenter::dictionary)
      .def(
          "_use_dictionary",
          [](PySegmenter& self, py::object dictionaryObject) {
            const Dictionary& d = dictionaryObject.cast<const Dictionary&>();
            // Built before the mutex is taken: if this throws, the old segmenter is untouched, and
            // other threads are not held up meanwhile.
            Segmenter fresh(d);
            {
              py::gil_scoped_release release;
              const std::lock_guard lock(self.mutex);
              // A call under way holds the mutex, so the swap waits for it to finish. A batch does
              // not hold the mutex, but it has its own reference to the old dictionary.
              self.segmenter = std::move(fresh);
            }
            // Changes Python reference counts, so it has to wait until the block above has given
            // the GIL back.
            self.dictionary = std::move(dictionaryObject);
          },
          py::arg("dictionary"),
          "Segments with another dictionary from now on (calls under way finish with the old "
          "one).")
      .def_property_readonly(
          "invalid_sequences",
          [](PySegmenter& self) {
            // Waits its turn behind a running call. When threads share the Segmenter, "last" means
            // the last input of any of them. The batch calls do not pass this segmenter on, so
            // they leave its count as it was.
            py::gil_scoped_release release;
            std::lock_guard lock(self.mutex);
            return self.segmenter.invalidSequences();
          },
          "How many byte sequences of the last input were not valid in its encoding (each was "
          "read as U+FFFD).")
      .def(
          "segment_many",
          [](PySegmenter& self, py::handle texts, const std::optional<int>& threads,
             const OptionalName& encoding, bool html) {
            const BatchInputs inputs(texts, encoding, html);
            // The mutex is held only while this copy is made, so a long batch does not block other
            // calls on the same Segmenter.
            const Dictionary dictionary = currentDictionary(self);
            BatchResults results;
            runBatch<Items>(dictionary, inputs, threadCount(threads), results, segmentInput);
            return makeBatch(std::move(results));
          },
          py::arg("texts"), py::arg("threads") = py::none(), py::arg("encoding") = py::none(),
          py::arg("html") = false,
          "segment() for every text, on `threads` C++ threads (default: all cores) with the GIL "
          "released; a tavrin.Batch of Items in input order (a read-only sequence that makes each "
          "Items when read; list() for a plain list).")
      .def(
          "tokenize_many",
          [](PySegmenter& self, py::handle texts, const std::string& mode, bool wholeRuns,
             bool characterModel, const std::optional<int>& threads, const OptionalName& encoding,
             bool html, py::handle stopWordsValue, bool pinyin) {
            const std::shared_ptr<const StopWords> stopWords = stopWordsFrom(stopWordsValue);
            const TokenOptions options =
                tokenOptions(mode, wholeRuns, characterModel, pinyin, stopWords);
            const BatchInputs inputs(texts, encoding, html);
            const Dictionary dictionary = currentDictionary(self);
            BatchResults results;
            // BatchResults serves both kinds of batch, and this flag marks the one that holds
            // tokens.
            results.tokens = true;
            // segment_many can pass segmentInput as it stands; here a lambda adds the options. It
            // captures them by reference, so options and stopWords have to live until runBatch()
            // returns.
            runBatch<Tokens>(dictionary, inputs, threadCount(threads), results,
                             [&](Segmenter& s, const TextInput& input, std::string_view bytes,
                                 Tokens& out) { tokenizeInput(s, input, bytes, options, out); });
            return makeBatch(std::move(results));
          },
          py::arg("texts"), py::arg("mode") = "index", py::arg("whole_runs") = false,
          py::arg("character_model") = false, py::arg("threads") = py::none(),
          py::arg("encoding") = py::none(), py::arg("html") = false, py::kw_only(),
          py::arg("stop_words") = py::none(), py::arg("pinyin") = false,
          "tokenize() for every text, on `threads` C++ threads (default: all cores) with the "
          "GIL released; a tavrin.Batch of Tokens (read-only sequences of Token, each made on "
          "first use) in input order.")
      // The cluster engine's work on one chunk of input lines: (output bytes, lines, lines
      // with bad bytes), the output exactly what the command line prints for those lines.
      .def(
          "_segment_json_lines",
          [](PySegmenter& self, py::handle data, const OptionalName& encoding) {
            // Declared outside locked() so that the reference outlasts the work and is dropped
            // only when the GIL is held again.
            const py::bytes chunk = chunkBytes(data);
            const Encoding e = parseEncoding(encoding);
            return locked(
                self, [&](Segmenter& s) { return segmentJsonLines(s, bytesView(chunk), e); },
                [](ChunkResult& r) { return chunkTuple(std::move(r)); });
          },
          py::arg("chunk"), py::arg("encoding") = py::none())
      .def(
          "_tokenize_json_lines",
          [](PySegmenter& self, py::handle data, const std::string& mode, bool wholeRuns,
             const OptionalName& encoding, bool characterModel) {
            // Stop words and pinyin are not offered for chunks, so both keep the defaults of
            // tokenOptions().
            const TokenOptions options = tokenOptions(mode, wholeRuns, characterModel);
            const py::bytes chunk = chunkBytes(data);
            const Encoding e = parseEncoding(encoding);
            return locked(
                self,
                [&](Segmenter& s) { return tokenizeJsonLines(s, bytesView(chunk), options, e); },
                [](ChunkResult& r) { return chunkTuple(std::move(r)); });
          },
          py::arg("chunk"), py::arg("mode") = "index", py::arg("whole_runs") = false,
          py::arg("encoding") = py::none(), py::arg("character_model") = false)
      // (item counts per line, the items each followed by LF, lines, lines with bad bytes).
      .def(
          "_packed_items",
          [](PySegmenter& self, py::handle data, const OptionalName& encoding) {
            const py::bytes chunk = chunkBytes(data);
            const Encoding e = parseEncoding(encoding);
            return locked(
                self, [&](Segmenter& s) { return packedItems(s, bytesView(chunk), e); },
                [](ChunkResult& r) {
                  // The counts let the caller split the flat output by line: counts 2, 0, 1 with
                  // the items a, b, c mean that the first line has a and b, the second has none
                  // and the third has c.
                  return py::make_tuple(py::cast(r.itemCounts), py::bytes(r.output), r.lines,
                                        r.linesWithBadBytes);
                });
          },
          py::arg("chunk"), py::arg("encoding") = py::none())
      // WARC: (output, documents, documents with bad bytes, [(offset, problem)], item counts);
      // the output is JSON Lines for "segment" and "tokenize", the packed items for "items".
      .def(
          "_warc_chunk",
          [](PySegmenter& self, py::handle data, uint64_t baseOffset, const std::string& output,
             const std::string& mode, bool wholeRuns, const std::optional<std::string>& path,
             bool characterModel) {
            // Checked whatever the output kind, so an unknown mode raises even with
            // output="segment" or "items", which give no tokens.
            const TokenOptions options = tokenOptions(mode, wholeRuns, characterModel);
            // Already the right value for "items", so the chain below only has to tell that name
            // from an unknown one.
            WarcOutput kind = WarcOutput::PackedItems;
            if (output == "segment") {
              kind = WarcOutput::SegmentJson;
            } else if (output == "tokenize") {
              kind = WarcOutput::TokenizeJson;
            } else if (output != "items") {
              throw py::value_error("output must be \"segment\", \"tokenize\" or \"items\"");
            }
            // With a path, the rest of that file from base_offset on, read by the worker itself.
            const py::bytes chunk = path ? py::bytes() : chunkBytes(data);
            return locked(
                self,
                [&](Segmenter& s) {
                  // With a path, the chunk argument is neither checked nor read, so None will do
                  // for it. The file is read here, inside the work, so other Python threads can
                  // run meanwhile.
                  if (path) return warcFileChunk(s, *path, baseOffset, kind, options);
                  return warcChunk(s, bytesView(chunk), baseOffset, kind, options);
                },
                [](WarcChunkResult& r) {
                  return py::make_tuple(py::bytes(r.chunk.output), r.chunk.lines,
                                        r.chunk.linesWithBadBytes, py::cast(r.problems),
                                        py::cast(r.chunk.itemCounts));
                });
          },
          py::arg("chunk"), py::arg("base_offset") = 0, py::arg("output") = "tokenize",
          py::arg("mode") = "index", py::arg("whole_runs") = false, py::arg("path") = py::none(),
          py::arg("character_model") = false);
  m.attr("Segmenter")
      .cast<py::class_<PySegmenter>>()
      .def(
          "query_terms",
          [](PySegmenter& self, const std::string& text, const std::string& rule,
             bool characterModel) {
            TokenOptions options;
            options.characterModel = characterModel;
            // Only these four lower-case spellings reach parseQueryRule(); any other raises here.
            if (rule != "any" && rule != "all" && rule != "or" && rule != "and") {
              throw py::value_error("rule must be 'any' or 'all' (or 'or', 'and'), not '" + rule +
                                    "'");
            }
            const QueryRule parsed = parseQueryRule(rule);
            std::vector<QueryTerm> terms;
            {
              // text is a std::string that pybind11 has already copied out of the str, so it can
              // be read without the GIL.
              py::gil_scoped_release release;
              const std::lock_guard lock(self.mutex);
              terms = queryTerms(self.segmenter, text, parsed, options);
            }
            // Offsets in str indexes: the code points before each byte offset.
            const auto index = [&](std::size_t byte) {
              std::size_t n = 0;
              for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
                // Counts the bytes that begin a character; continuation bytes have the form
                // 10xxxxxx and add nothing. In "中a", bytes E4 B8 AD 61, offset 3 counts E4 alone
                // and gives index 1, and offset 4 gives 2. Each call scans from the start of the
                // text, so its cost grows with the offset.
                n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
              }
              return n;
            };
            // Indexed by the numeric value of the term's kind, so the order has to follow that
            // enum. A kind added there needs a name here, or the lookup reads past the end.
            static const char* const kinds[] = {"piece", "joined", "inner", "phrase", "prefix"};
            py::list out;
            for (const QueryTerm& t : terms) {
              py::dict d;
              d["text"] = py::str(t.text);
              d["kind"] = kinds[static_cast<int>(t.kind)];
              d["required"] = t.required;
              d["covers"] = t.covers;
              d["start"] = index(t.start);
              d["end"] = index(t.end);
              out.append(std::move(d));
            }
            return out;
          },
          py::arg("text"), py::arg("rule") = "any", py::arg("character_model") = false,
          "The terms of what a user typed, for a ranked engine: a list of dicts with text, kind "
          "('piece', 'joined', 'inner', 'phrase' or 'prefix'), required (under rule='all'), covers "
          "and start and end as str indexes. rule='any' (the default): any term may match, ranked "
          "by "
          "how many and how rare; rule='all': every piece and phrase must.");
  // The calls made once per document, outside pybind11's dispatcher (fast_arguments.h).
  addFastMethod(m.attr("Segmenter"), segmentDef);
  // m.attr() finds the class by name, so these calls have to come after class_ has registered it.
  addFastMethod(m.attr("Segmenter"), tokenizeDef);
  addFastMethod(m.attr("Segmenter"), tokenTextsDef);
  // Where the next range of a WARC file's block should begin (0: none in it yet).
  m.def(
      "_warc_cut_point",
      [](py::handle data, bool gzip, std::size_t from) {
        const py::bytes block = chunkBytes(data);
        const std::string_view view = bytesView(block);
        // The view was taken before this, and block keeps the bytes in place during the scan.
        // Bytes objects are immutable, so other threads cannot change them meanwhile.
        py::gil_scoped_release release;
        return warcCutPoint(view, gzip, from);
      },
      py::arg("block"), py::arg("gzip"), py::arg("from") = 1);

  m.def(
      "read_page",
      [](py::bytes data, const OptionalName& encoding, bool html, const OptionalName& contentType) {
        const std::string_view bytes = data;
        PageOptions options;
        const std::string name = encoding.value_or("auto");
        // Checked before the page is read, so a misspelt name raises at once. 'auto' is recognised
        // in any letter case and is exempt from the ICU lookup; the name is then passed on as the
        // caller wrote it.
        if (lowerCase(name) != "auto" && !isKnownEncoding(name)) {
          throw py::value_error("unknown encoding '" + name +
                                "': ICU has no converter by that name");
        }
        options.encoding = name;
        options.html = html;
        if (contentType) options.contentType = *contentType;
        PageText page;
        {
          py::gil_scoped_release release;
          readPage(bytes, options, page);
        }
        py::dict out;
        out["text"] = py::str(page.text);
        out["title"] = py::str(page.title);
        out["description"] = py::str(page.description);
        out["encoding"] = py::str(page.encoding);
        out["encoding_source"] = py::str(encodingSourceName(page.encodingSource));
        out["invalid_sequences"] = page.invalidSequences;
        // An empty string means there is nothing to report, and Python sees that as None. The None
        // is wrapped in py::object because the two branches of ?: need a common type.
        out["likely_encoding"] =
            page.likelyEncoding.empty() ? py::object(py::none()) : py::str(page.likelyEncoding);
        out["damage"] = page.damage.empty() ? py::object(py::none()) : py::str(page.damage);
        return out;
      },
      py::arg("data"), py::arg("encoding") = py::none(), py::arg("html") = true,
      py::arg("content_type") = py::none(),
      "Reads a page's bytes as tavrin.Segmenter.tokenize(data, html=True) does: a dict of its "
      "text, title, description, the encoding read and how it was chosen ('given', 'bom', "
      "'http-header', 'meta', 'utf-8-valid', 'detected', 'default'), the number of invalid "
      "byte sequences and, when many, the encoding the bytes look like, and the damage: why the "
      "page was not read as written (None when it was; e.g. its HTML nests elements more than "
      "4,096 deep). encoding: an ICU name "
      "or 'auto' (the default); content_type: the HTTP Content-Type header.");
}

}  // namespace tavrin::python
