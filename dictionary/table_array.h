// Storage of one of the dictionary table's two arrays (bucket heads, key nodes): either memory of
// its own, all zero, or a copy-on-write mapping of the dictionary file whose byte image it is.
//
// Why mapping: m.dat and key.dat are the arrays' own bytes. Reading them meant zero-filling 6.8 MB
// and copying 6.8 MB into it, about 8 ms of page faults and copies per start; a mapping lets the
// load touch only the pages it reads, and the few pages that the word list's inserts write are
// copied then (the files themselves are never written). Own memory comes from calloc, whose large
// blocks are fresh zero pages, so a table that is then mapped over costs nothing.
//
// What it must keep equal: element i (operator[], data(), begin()..end()) is what the vector it
// replaces would hold, element 0 (unused) included, which reads as zero either way. A mapped file
// must not be truncated while mapped (build-dic replaces its files by renaming new ones into place,
// which is safe).
//
// Ownership: owns its memory or its mapping; a copy has memory of its own.
// Thread safety: as plain memory; concurrent reads are safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tavrin {

class TableMemory {
 public:
  TableMemory() = default;
  TableMemory(const TableMemory&) = delete;
  TableMemory& operator=(const TableMemory&) = delete;
  TableMemory(TableMemory&& other) noexcept { *this = static_cast<TableMemory&&>(other); }
  TableMemory& operator=(TableMemory&& other) noexcept;
  ~TableMemory() { release(); }

  // `bytes` zero bytes of its own; false when there is no memory for them.
  bool allocate(std::size_t bytes);
  // Maps the open file `fd` copy-on-write so that its byte `imageOffset` lies at offset `before`
  // of the memory; the `before` bytes ahead of it read as zero, as does whatever lies beyond the
  // file up to `bytes`. The file must be at least imageOffset + (bytes - before) long. False when
  // the system cannot map it (the caller then reads the file instead).
  bool map(int fd, std::size_t imageOffset, std::size_t before, std::size_t bytes);

  unsigned char* data() const { return data_; }
  bool mapped() const { return mapping_ != nullptr; }

 private:
  void release();

  unsigned char* data_ = nullptr;
  void* mapping_ = nullptr;  // start of the mapped region, when mapped
  std::size_t mappingBytes_ = 0;
};

template <typename T>
class TableArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  // `size` zero elements.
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
  T* data() { return reinterpret_cast<T*>(memory_.data()); }
  const T* data() const { return reinterpret_cast<const T*>(memory_.data()); }
  std::size_t size() const { return size_; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  // Elements 1..size() - 1 become the file's bytes from imageOffset on; element 0 reads as zero
  // (the caller clears any file bytes that share it, see clearElementZero). False when the file
  // cannot be mapped; the array is then unchanged.
  bool mapFile(int fd, std::size_t imageOffset) {
    TableMemory m;
    if (!m.map(fd, imageOffset, sizeof(T), size_ * sizeof(T))) return false;
    memory_ = static_cast<TableMemory&&>(m);
    return true;
  }
  // Zeroes element 0, which a mapping may share with the bytes just ahead of the image.
  void clearElementZero() { std::memset(static_cast<void*>(data()), 0, sizeof(T)); }

  friend bool operator==(const TableArray& a, const TableArray& b) {
    return a.size_ == b.size_ && std::memcmp(a.data(), b.data(), a.size_ * sizeof(T)) == 0;
  }

 private:
  TableMemory memory_;
  std::size_t size_;
};

}  // namespace tavrin
