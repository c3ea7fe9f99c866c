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
// Ownership: owns its memory; a copy has memory of its own.
// Thread safety: as plain memory; concurrent reads are safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace tavrin {

template <typename T>
class TableArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // `size` zero elements. Throws std::bad_alloc when there is no memory for them.
  explicit TableArray(std::size_t size);
  TableArray(const TableArray& other) : TableArray(other.size_) {
    std::memcpy(static_cast<void*>(data()), other.data(), size_ * sizeof(T));
  }
  TableArray& operator=(const TableArray& other) {
    if (this != &other) *this = TableArray(other);
    return *this;
  }
  TableArray(TableArray&&) noexcept = default;
  TableArray& operator=(TableArray&&) noexcept = default;

  T& operator[](std::size_t i) { return data()[i]; }
  const T& operator[](std::size_t i) const { return data()[i]; }
  T* data() { return memory_.get(); }
  const T* data() const { return memory_.get(); }
  std::size_t size() const { return size_; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  friend bool operator==(const TableArray& a, const TableArray& b) {
    return a.size_ == b.size_ && std::memcmp(a.data(), b.data(), a.size_ * sizeof(T)) == 0;
  }

 private:
  struct Unmap {
    std::size_t bytes = 0;
    void operator()(T* p) const;
  };
  std::unique_ptr<T, Unmap> memory_;
  std::size_t size_;
};

}  // namespace tavrin
