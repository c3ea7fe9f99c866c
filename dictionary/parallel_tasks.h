// Running a few tasks of one job at the same time, each on a thread of its own, for the steps of a
// long word list's load that split into independent parts (its pieces, ranges of buckets). Plain
// std::thread: the core library depends on nothing else, and a load runs a handful of tasks once,
// where a pool would only be kept waiting.
//
// Ownership: none; the threads end before runTasks returns.
// Thread safety: may be called from any thread; the tasks must not write the same memory.
#pragma once

#include <cstddef>
#include <functional>

namespace tavrin {

// Calls task(0), ..., task(count - 1), each on a thread of its own (task(0) on the caller's), and
// returns when all have returned. When no thread can be had, the caller runs the task itself. An
// exception thrown by a task is thrown again here once every task has ended (that of the lowest
// index when several throw).
void runTasks(std::size_t count, const std::function<void(std::size_t)>& task);

// The most tasks a job is cut into: the cores, at most 8 (past that a load gains little and takes
// cores from the rest of the machine).
std::size_t taskLimit();

}  // namespace tavrin
