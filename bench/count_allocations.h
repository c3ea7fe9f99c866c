// Counts the heap allocations of a benchmark process: every operator new passes here, and those
// made while `countingAllocations` is set are counted. Include it in exactly one file of a
// benchmark executable (it replaces the global allocation operators).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace tavrin::bench {
inline std::atomic<std::size_t> allocationCount{0};
inline std::atomic<bool> countingAllocations{false};
}  // namespace tavrin::bench

void* operator new(std::size_t size) {
  if (tavrin::bench::countingAllocations.load(std::memory_order_relaxed)) {
    tavrin::bench::allocationCount.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
// The replaced operator new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop
