#include "dictionary/table_array.h"

#include <sys/mman.h>

#include <new>

#include "dictionary/table.h"

namespace tavrin {

// Large pages are asked for first (a hint the system may ignore), then every page is made present
// by one call rather than one fault each.
void* zeroPages(std::size_t bytes) {
  if (bytes == 0) bytes = 1;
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

void freePages(void* p, std::size_t bytes) {
  ::munmap(p, bytes == 0 ? 1 : bytes);
}

template <typename T>
void TableArray<T>::Unmap::operator()(T* p) const {
  freePages(p, bytes);
}

template <typename T>
TableArray<T>::TableArray(std::size_t size) : size_(size) {
  if (size == 0) return;
  const std::size_t bytes = size * sizeof(T);
  memory_ = std::shared_ptr<T>(static_cast<T*>(zeroPages(bytes)), Unmap{bytes});
}

template <typename T>
void TableArray<T>::unshare() {
  const std::size_t bytes = size_ * sizeof(T);
  std::shared_ptr<T> own(static_cast<T*>(zeroPages(bytes)), Unmap{bytes});
  std::memcpy(static_cast<void*>(own.get()), memory_.get(), bytes);
  memory_ = std::move(own);
}

template class TableArray<int32_t>;
template class TableArray<KeyNode>;

}  // namespace tavrin
