// Helpers for the dictionary file tests: a temporary dic folder and the byte images written into it
// by hand, so that each test shows the exact bytes it loads.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dictionary/files.h"
#include "dictionary/table.h"
#include "temp_dir.h"

namespace tavrin::test {

inline void writeBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void putInt32(std::string& image, std::size_t offset, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) image[offset + k] = static_cast<char>((u >> (8 * k)) & 0xFF);
}

// m.dat and key.dat as bytes, all zero (no words) until the test sets entries.
struct Images {
  std::string heads = std::string(kBucketFileSize, '\0');
  std::string nodes = std::string(kKeyFileSize, '\0');

  void setHead(int32_t bucket, int32_t node) { putInt32(heads, 4 * (bucket - 1), node); }
  void setCount(int32_t count) { putInt32(nodes, 0, count); }
  void setNode(int32_t n, int32_t key, int32_t next) {
    putInt32(nodes, 5 + 8 * (n - 1), key);
    putInt32(nodes, 9 + 8 * (n - 1), next);
  }
  // A base dictionary of `count` nodes, node n alone in bucket n, with keys no word has.
  void fillNodes(int32_t count) {
    setCount(count);
    for (int32_t n = 1; n <= count; ++n) {
      setHead(n, n);
      setNode(n, -n, 0);
    }
  }
  void writeTo(const std::filesystem::path& dir) const {
    writeBytes(dir / "m.dat", heads);
    writeBytes(dir / "key.dat", nodes);
  }
};

// The base dictionary that holds only 中国 under wordTag: bucket 259,354 -> node 1, key 8,657,175.
inline Images oneWordImages() {
  Images images;
  images.setHead(259354, 1);
  images.setCount(1);
  images.setNode(1, 8657175, 0);
  return images;
}

inline bool sameTables(const DictionaryTable& a, const DictionaryTable& b) {
  return a.keyNodeCount == b.keyNodeCount && a.bucketHeads == b.bucketHeads &&
         std::memcmp(a.keyNodes.data(), b.keyNodes.data(), a.keyNodes.size() * sizeof(KeyNode)) ==
             0;
}

}  // namespace tavrin::test
