#include "dictionary/table_array.h"

#include <sys/mman.h>

#include <new>

#include "dictionary/table.h"

namespace tavrin {

namespace {

// `bytes` of zero memory, faulted in: large pages asked for first (a hint the system may ignore),
// then every page made present by one call rather than one fault each.
void* zeroPages(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
  ::madvise(p, bytes, MADV_POPULATE_WRITE);
#endif
  return p;
}

}  // namespace

template <typename T>
void TableArray<T>::Unmap::operator()(T* p) const {
  ::munmap(p, bytes);
}

template <typename T>
TableArray<T>::TableArray(std::size_t size) : size_(size) {
  if (size == 0) return;
  const std::size_t bytes = size * sizeof(T);
  memory_ = std::unique_ptr<T, Unmap>(static_cast<T*>(zeroPages(bytes)), Unmap{bytes});
}

template class TableArray<int32_t>;
template class TableArray<KeyNode>;

}  // namespace tavrin
