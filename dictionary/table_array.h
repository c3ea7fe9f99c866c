// Storage of one of the dictionary table's two arrays (bucket heads, key nodes): memory the array
// owns, all zero until it is written. m.dat and key.dat are the arrays' byte images, and the loader
// reads them into this memory (dictionary/files.cpp), so a loaded dictionary never depends on its
// files again: a file changed, replaced in place or truncated after the load changes nothing in a
// running program and cannot make a lookup fault.
//
// The memory is a private anonymous mapping of fresh zero pages, asked for in large pages where
// the system has them and faulted in by one call before the images are read over it: reading
// 6.8 MB into memory touched page by page cost some 1,700 page faults, about 4 ms of every start.
//
// What it must keep equal: element i (operator[], data(), begin()..end()) is what the vector it
// replaces would hold, element 0 (unused) included, which reads as zero.
//
// Copies share the memory until one of them is written (copy-on-write): a dictionary with words
// added at run time shares the loaded images with the one it came from. Every non-const access
// (operator[], data(), begin(), end()) first gives this array memory of its own when another
// shares it, so take those only to write; lookups read through const references.
//
// Ownership: shares its memory with its copies; the last one gives it back.
// Thread safety: as plain memory; concurrent reads are safe, also of copies while one of them is
// written (the writer gets memory of its own first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include "dictionary/page_memory.h"

namespace tavrin {

template <typename T>
class TableArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // `size` zero elements. Throws std::bad_alloc when there is no memory for them.
  explicit TableArray(std::size_t size);
  TableArray(const TableArray& other) = default;
  TableArray& operator=(const TableArray& other) = default;
  TableArray(TableArray&&) noexcept = default;
  TableArray& operator=(TableArray&&) noexcept = default;

  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T* data() {
    if (memory_.use_count() > 1) unshare();
    return memory_.get();
  }
  const T* data() const { return memory_.get(); }
  std::size_t size() const { return size_; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  // Whether the two share their memory (for the tests of copy-on-write).
  bool sharesMemoryWith(const TableArray& other) const { return memory_ == other.memory_; }

  friend bool operator==(const TableArray& a, const TableArray& b) {
    return a.size_ == b.size_ && std::memcmp(a.data(), b.data(), a.size_ * sizeof(T)) == 0;
  }

 private:
  struct Unmap {
    std::size_t bytes = 0;
    void operator()(T* p) const;
  };
  // Replaces the shared memory by a copy of its own.
  void unshare();
  std::shared_ptr<T> memory_;
  std::size_t size_;
};

}  // namespace tavrin
