// Work on many documents at once on C++ threads (std::thread), each thread with its own Segmenter
// over the one shared dictionary, documents handed out one at a time so that long and short ones
// balance. The caller releases the GIL first; results come back in input order.
//
// Ownership: the threads and their segmenters live for one call. Thread safety: `work` runs on
// many threads at once, each call with its own thread's segmenter and its own result slot.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin::python {

// The number of threads for `documents` documents: `requested` (0: all cores), never more than
// there are documents, at least one.
inline unsigned batchThreads(unsigned requested, std::size_t documents) {
  unsigned n = requested != 0 ? requested : std::max(1u, std::thread::hardware_concurrency());
  if (documents < n) n = static_cast<unsigned>(std::max<std::size_t>(documents, 1));
  return n;
}

// Calls work(segmenter, i, results[i]) for every i < results.size(). The first exception thrown by
// any call is rethrown here, after every thread has stopped.
template <class Result, class Work>
void runBatch(const Dictionary& dictionary, std::vector<Result>& results, unsigned threads,
              Work work) {
  std::atomic<std::size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto loop = [&] {
    try {
      Segmenter segmenter(dictionary);
      for (std::size_t i; (i = next.fetch_add(1)) < results.size();) work(segmenter, i, results[i]);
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
