/*
 * Runs numbered tasks on short-lived threads and holds back what they throw until all are joined;
 * runTasks does not itself enforce the bound taskLimit gives.
 */
#include "dictionary/parallel_tasks.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tavrin {

void runTasks(std::size_t count, const std::function<void(std::size_t)>& task) {
  std::vector<std::exception_ptr> faults(count);
  const auto run = [&](std::size_t i) {
    try {
      task(i);
    } catch (...) {
      // An exception leaving a thread's function would end the process. Each task writes only its
      // own slot, so no lock is needed.
      faults[i] = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (std::size_t i = 1; i < count; ++i) {
      try {
        threads.emplace_back(run, i);
      } catch (const std::system_error&) {
        run(i);  // no thread to be had: this one runs the task
      }
    }
    if (count > 0) run(0);
  }  // the threads are joined here
  for (const std::exception_ptr& fault : faults) {
    if (fault) std::rethrow_exception(fault);
  }
}

// hardware_concurrency may give 0 for unknown, which the clamp raises to 1.
std::size_t taskLimit() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

}  // namespace tavrin
