// Work on many documents at once on C++ threads (std::thread), each thread with its own Segmenter
// over the one shared dictionary. Documents are handed out a few at a time (one at a time when
// they are few), so that long and short ones balance without the threads meeting at every
// document. The threads read the texts themselves (BatchInputs) with the GIL released; a text
// that needs the GIL (bytearray, a legacy str, a wrong type) is done afterwards by the calling
// thread with the GIL held, in input order, so the first bad text is the one an error names.
//
// Ownership: the threads and their segmenters and scratch live for one call; the results go to
// the caller's BatchResults. Thread safety: `segmentOne` runs on many threads at once, each call
// with its own thread's state.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch_inputs.h"
#include "batch_results.h"
#include "tavrin/tavrin.h"

namespace tavrin::python {

// The number of threads for `documents` documents: `requested` (0: all cores), never more than
// there are documents, at least one.
inline unsigned batchThreads(unsigned requested, std::size_t documents) {
  unsigned n = requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  if (documents < n) n = static_cast<unsigned>(std::max<std::size_t>(documents, 1));
  return n;
}

// What one thread of a batch works with, reused from document to document so that a warmed-up
// thread segments without allocating: its segmenter, the scratch for a str's UTF-8 and for one
// document's results, and the writer of the blocks its results are copied into.
template <class Scratch>
struct BatchThread {
  explicit BatchThread(const Dictionary& dictionary) : segmenter(dictionary) {}

  Segmenter segmenter;
  std::string utf8;
  Scratch scratch;  // Items or Tokens
  BatchWriter writer;
};

// Fills `out` (its `tokens` set by the caller) with the results of every input:
// segmentOne(segmenter, input, bytes, scratch) leaves one document's results in `scratch`. Call
// it with the GIL held; it is released while the threads run. The first exception thrown by any
// call is rethrown here, after every thread has stopped.
template <class Scratch, class SegmentOne>
void runBatch(const Dictionary& dictionary, const BatchInputs& inputs, unsigned threads,
              BatchResults& out, SegmentOne segmentOne) {
  const std::size_t n = inputs.size();
  const unsigned threadCount = batchThreads(threads, n);
  // Some 32 handouts per thread, at most 64 documents each: short documents take a
  // microsecond, and one shared counter bumped for each by 15 threads costs as much again.
  const std::size_t chunk = std::clamp<std::size_t>(n / (threadCount * 32u), 1, 64);
  out.places.resize(n);
  out.blocks.resize(threadCount + 1);  // the last for the documents done with the GIL
  std::vector<std::vector<std::size_t>> pending(threadCount);
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto loop = [&](unsigned index) {
    try {
      BatchThread<Scratch> thread(dictionary);
      TextInput input;
      for (std::size_t from; (from = next.fetch_add(chunk)) < n;) {
        const std::size_t to = std::min(n, from + chunk);
        for (std::size_t i = from; i < to; ++i) {
          if (i + 1 < to) inputs.prefetch(i + 1);
          if (!inputs.borrowed(i, input)) {
            pending[index].push_back(i);
            continue;
          }
          segmentOne(thread.segmenter, input, input.bytes(thread.utf8), thread.scratch);
          BatchPlace& place = out.places[i];
          place = thread.writer.add(thread.scratch);
          place.writer = index;
        }
      }
      out.blocks[index] = thread.writer.takeBlocks();
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = n;  // the others stop at their next handout
    }
  };
  {
    pybind11::gil_scoped_release release;
    std::vector<std::thread> pool;
    pool.reserve(threadCount - 1);
    for (unsigned t = 1; t < threadCount; ++t) {
      try {
        pool.emplace_back(loop, t);
      } catch (const std::system_error&) {
        break;  // the system gives no more threads: go on with those there are
      }
    }
    loop(0);  // the calling thread works too
    for (std::thread& t : pool) t.join();
  }
  if (failure) std::rethrow_exception(failure);

  std::vector<std::size_t> rest;
  for (const std::vector<std::size_t>& p : pending) rest.insert(rest.end(), p.begin(), p.end());
  if (rest.empty()) return;
  std::sort(rest.begin(), rest.end());
  BatchThread<Scratch> thread(dictionary);
  for (std::size_t i : rest) {
    const TextInput input = inputs.owned(i);  // throws for a text that is no str or bytes
    segmentOne(thread.segmenter, input, input.bytes(thread.utf8), thread.scratch);
    BatchPlace& place = out.places[i];
    place = thread.writer.add(thread.scratch);
    place.writer = threadCount;
  }
  out.blocks[threadCount] = thread.writer.takeBlocks();
}

}  // namespace tavrin::python
