// The pieces of the extension module tavrin._tavrin, each registered by its own function. The
// Python package `tavrin` wraps them (default dictionary, pickling, jieba-style shortcuts).
//
// Ownership: Python owns every bound object. Thread safety: a bound Segmenter serialises its
// callers with its own mutex (taken with the GIL released), so Python threads may share one;
// segment_many and tokenize_many use their own segmenters, one per C++ thread.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch_results.h"
#include "tavrin/tavrin.h"

namespace tavrin::python {

// A tavrin::Segmenter for Python: the library's segmenter and its scratch, the mutex that keeps
// them to one thread at a time, and the Python dictionary object it was made from. The scratch
// results are reused from call to call, so that a warmed-up segment() or tokenize() allocates
// only the Python objects it returns; segment() copies its items into the writer's blocks.
struct PySegmenter {
  explicit PySegmenter(pybind11::object dictionaryObject);

  pybind11::object dictionary;  // a _tavrin.Dictionary (or a subclass of it)
  Segmenter segmenter;
  // Guarded by the mutex: a str's UTF-8, one document's items or tokens, the blocks that
  // segment()'s results are copied into.
  std::string utf8;
  Items items;
  Tokens tokens;
  std::vector<WordSpan> words;  // _cut_words()
  BlockWriter writer;
  std::mutex mutex;
};

// A tavrin::StopWords for Python; the list is shared with every call that uses it.
struct PyStopWords {
  std::shared_ptr<const StopWords> words;
};

// The stop words a tokenize call was given: None, a StopWords, a path (read now) or an iterable
// of str. Throws TypeError for anything else, tavrin.Error for a list that cannot be read.
std::shared_ptr<const StopWords> stopWordsFrom(pybind11::handle value);

void bindStopWords(pybind11::module_& m);
void bindDictionary(pybind11::module_& m);
void bindSegmenter(pybind11::module_& m);
void bindOccurrenceIndex(pybind11::module_& m);
void bindWarcReader(pybind11::module_& m);
void bindWordCuts(pybind11::module_& m);  // after bindSegmenter
void bindTagger(pybind11::module_& m);

}  // namespace tavrin::python
