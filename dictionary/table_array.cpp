#include "dictionary/table_array.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

#include "dictionary/table.h"

namespace tavrin {

TableMemory& TableMemory::operator=(TableMemory&& other) noexcept {
  if (this != &other) {
    release();
    data_ = other.data_;
    mapping_ = other.mapping_;
    mappingBytes_ = other.mappingBytes_;
    other.data_ = nullptr;
    other.mapping_ = nullptr;
    other.mappingBytes_ = 0;
  }
  return *this;
}

void TableMemory::release() {
  if (mapping_ != nullptr) {
    ::munmap(mapping_, mappingBytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  mapping_ = nullptr;
  mappingBytes_ = 0;
}

bool TableMemory::allocate(std::size_t bytes) {
  void* p = std::calloc(bytes, 1);
  if (p == nullptr) return false;
  release();
  data_ = static_cast<unsigned char*>(p);
  return true;
}

bool TableMemory::map(int fd, std::size_t imageOffset, std::size_t before, std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // The file maps from a page boundary, so its first page lands at `lead` bytes into the region and
  // byte imageOffset at lead + imageOffset, which must be `before` bytes past data_. Whole pages
  // ahead of that stay anonymous zero memory, and so do those beyond the file's mapped part.
  const std::size_t lead = (before + page - 1) / page * page;
  const std::size_t fileBytes = imageOffset + bytes - before;
  const std::size_t total = (lead + fileBytes + page - 1) / page * page;
  void* region = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (region == MAP_FAILED) return false;
  auto* start = static_cast<unsigned char*>(region);
  if (::mmap(start + lead, fileBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) ==
      MAP_FAILED) {
    ::munmap(region, total);
    return false;
  }
#if defined(MADV_POPULATE_READ)
  ::madvise(start + lead, fileBytes, MADV_POPULATE_READ);
#endif
  release();
  mapping_ = region;
  mappingBytes_ = total;
  data_ = start + lead + imageOffset - before;
  return true;
}

template <typename T>
TableArray<T>::TableArray(std::size_t size) : size_(size) {
  if (!memory_.allocate(size * sizeof(T))) throw std::bad_alloc();
}

template class TableArray<int32_t>;
template class TableArray<KeyNode>;

}  // namespace tavrin
