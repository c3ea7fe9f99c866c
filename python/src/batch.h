// Work on many documents at once on C++ threads (std::thread), each thread with its own Segmenter
// over the one shared dictionary, documents handed out one at a time so that long and short ones
// balance. The caller releases the GIL first; results come back in input order.
//
// Ownership: the threads and their segmenters, scratch results and block writers live for one call.
// Thread safety: `work` runs on many threads at once, each call with its own thread's state and
// its own result slot.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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
  BlockWriter writer;
};

// Calls work(thread, i, results[i]) for every i < results.size(), `thread` the calling thread's
// BatchThread<Scratch>. The first exception thrown by any call is rethrown here, after every
// thread has stopped.
template <class Scratch, class Result, class Work>
void runBatch(const Dictionary& dictionary, std::vector<Result>& results, unsigned threads,
              Work work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto loop = [&] {
    try {
      BatchThread<Scratch> thread(dictionary);
      for (std::size_t i; (i = next.fetch_add(1)) < results.size();) work(thread, i, results[i]);
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      next = results.size();  // the others stop at their next document
    }
  };
  const unsigned n = batchThreads(threads, results.size());
  std::vector<std::thread> pool;
  pool.reserve(n - 1);
  for (unsigned t = 1; t < n; ++t) {
    try {
      pool.emplace_back(loop);
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: go on with those there are
    }
  }
  loop();  // the calling thread works too
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tavrin::python
