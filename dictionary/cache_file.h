// The stored caches of a dictionary folder (lookup.dat, words.dat): a header, then arrays each
// padded with zeros to a multiple of 8 bytes, read and written whole. A cache that cannot be read
// is one not to use, so reading says false rather than throwing.
//
// Ownership: none; functions over the caller's descriptor and vectors. Thread safety: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "dictionary/derived_files.h"
#include "dictionary/regular_file.h"
#include "tavrin/errors.h"

namespace tavrin {

// `bytes` rounded up to a multiple of 8, the room an array takes in a cache file.
constexpr uint64_t paddedSize(uint64_t bytes) {
  return (bytes + 7) / 8 * 8;
}

// readExactly for a cache: false (not an exception) when the bytes cannot be read.
inline bool readCacheBytes(int fd, void* to, std::size_t size, const std::filesystem::path& file) {
  try {
    return readExactly(fd, to, size, file);
  } catch (const DictionaryError&) {
    return false;
  }
}

// Reads `count` elements into `into` and the zeros that pad them.
template <typename T>
bool readPaddedArray(int fd, std::vector<T>& into, uint64_t count,
                     const std::filesystem::path& file) {
  into.resize(count);
  const std::size_t bytes = count * sizeof(T);
  char pad[8];
  return readCacheBytes(fd, into.data(), bytes, file) &&
         readCacheBytes(fd, pad, paddedSize(bytes) - bytes, file);
}

// Writes the elements of `from` and the zeros that pad them.
template <typename T>
bool writePaddedArray(int fd, const std::vector<T>& from) {
  const std::size_t bytes = from.size() * sizeof(T);
  const char zeros[8] = {};
  return writeWhole(fd, from.data(), bytes) && writeWhole(fd, zeros, paddedSize(bytes) - bytes);
}

// Writes the cache `file` through a fresh temporary beside it (stale ones of the same name
// removed first): `writeBody` writes the contents into the descriptor, then the file is synced,
// closed and renamed into place. False, with nothing left behind, when any step fails.
bool writeCacheFile(const std::filesystem::path& file,
                    const std::function<bool(int fd)>& writeBody);

}  // namespace tavrin
