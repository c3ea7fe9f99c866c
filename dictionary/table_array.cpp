#include "dictionary/table_array.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "dictionary/table.h"

namespace tavrin {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Arrays of a large page or more start on one and fill whole ones: the system gives large pages
// only to aligned stretches, and an unaligned 3.6 MB array got one large page where it can have
// two. Smaller ones keep ordinary pages.
std::size_t mappedBytes(std::size_t bytes) {
  if (bytes == 0) return 1;
  return bytes >= kLargePage ? (bytes + kLargePage - 1) / kLargePage * kLargePage : bytes;
}

}  // namespace

// Large pages are asked for first (a hint the system may ignore), then every page is made present
// by one call rather than one fault each.
void* zeroPages(std::size_t bytes) {
  const std::size_t size = mappedBytes(bytes);
  const std::size_t slack = size >= kLargePage ? kLargePage : 0;
  void* mapped =
      ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* p = static_cast<char*>(mapped);
  if (slack != 0) {
    // Keep the aligned stretch; give back what lies before and after it.
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const std::size_t before = (kLargePage - address % kLargePage) % kLargePage;
    if (before != 0) ::munmap(p, before);
    if (slack - before != 0) ::munmap(p + before + size, slack - before);
    p += before;
  }
#if defined(MADV_HUGEPAGE)
  ::madvise(p, size, MADV_HUGEPAGE);
#endif
#if defined(MADV_POPULATE_WRITE)
  ::madvise(p, size, MADV_POPULATE_WRITE);
#endif
  return p;
}

void freePages(void* p, std::size_t bytes) {
  ::munmap(p, mappedBytes(bytes));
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
