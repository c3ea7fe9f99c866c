// Memory for the arrays a load reads files into (the images, freq.dat's frequencies) and for the
// words beside the chains: fresh zero pages from the system, made present by one call (large pages
// asked for first) rather than a page fault each, and, being zero, never written first. Reading
// freq.dat's 1.4 MB into a vector that was zeroed first cost a fault per page and a pass of
// writes; here it is one call and the read. The fast lookup keeps plain vectors: it is built anew
// on every change, and memory that malloc gives back again made a rebuild 5 ms where fresh pages
// each time made it 12 ms (dictionary_bench, BM_BuildFastLookup).
//
// Ownership: the caller owns what it gets and gives it back with freePages. Thread safety: may be
// called from any thread.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace tavrin {

// `bytes` of zero memory, faulted in by one call (large pages asked for first); throws
// std::bad_alloc. Give it back with freePages(p, bytes).
void* zeroPages(std::size_t bytes);
void freePages(void* p, std::size_t bytes);

// An allocator for std::vector that takes its memory from zeroPages. Elements made without a
// value (resize(n)) are not written: after an allocation they are zero, as the pages are, but the
// elements a vector keeps from before (resize after clear) keep their old values, so use it where
// every element is written before it is read, or the vector starts empty each time.
template <typename T>
struct PageAllocator {
  using value_type = T;
  PageAllocator() = default;
  template <typename U>
  PageAllocator(const PageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(zeroPages(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { freePages(p, n * sizeof(T)); }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(p)) U;  // default-initialised: not written
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  }
  template <typename U>
  bool operator==(const PageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tavrin
