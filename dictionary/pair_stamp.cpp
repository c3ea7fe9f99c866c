/*
 * Makes and reads the stamp of a table's image pair: eight mark bytes, then a 64-bit hash of the
 * table's contents. makePairStamp computes it from a table in memory, and readPairStamp fetches
 * one stored right behind an image's layout, using present() to accept only bytes that begin with
 * the mark.
 */
#include "dictionary/pair_stamp.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavrin {

namespace {

constexpr unsigned char kMark[8] = {'t', 'a', 'v', 'r', 'i', 'n', 'P', '1'};

// 64-bit FNV-1a: build time only, so plain and portable beats fast.
uint64_t fnv1a(uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t k = 0; k < size; ++k) h = (h ^ p[k]) * 0x100000001b3ULL;
  return h;
}

}  // namespace

bool PairStamp::present() const {
  return std::equal(std::begin(kMark), std::end(kMark), bytes.begin());
}

PairStamp makePairStamp(const DictionaryTable& table) {
  // The bytes of both layouts in file order: the heads, the count, the unused byte (0), the nodes.
  uint64_t h = 0xcbf29ce484222325ULL;
  h = fnv1a(h, table.bucketHeads.data() + 1, sizeof(int32_t) * kBucketCount);
  h = fnv1a(h, &table.keyNodeCount, sizeof table.keyNodeCount);
  const unsigned char unused = 0;
  h = fnv1a(h, &unused, 1);
  // Hashes the full node capacity, not just keyNodeCount nodes, so bytes in nodes past the count
  // change the stamp too.
  h = fnv1a(h, table.keyNodes.data() + 1, sizeof(KeyNode) * kKeyNodeCapacity);

  PairStamp stamp;
  std::copy(std::begin(kMark), std::end(kMark), stamp.bytes.begin());
  // Shifting fixes the order on any machine: byte 8 takes the hash's lowest eight bits, byte 15
  // its highest.
  for (int k = 0; k < 8; ++k) stamp.bytes[8 + k] = static_cast<unsigned char>(h >> (8 * k));
  return stamp;
}

PairStamp readPairStamp(const std::filesystem::path& file, std::size_t layoutSize) {
  PairStamp stamp;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return stamp;
  const ssize_t n = ::pread(fd, stamp.bytes.data(), kPairStampSize, static_cast<off_t>(layoutSize));
  ::close(fd);
  // A file ending at layoutSize reads 0 bytes; a short read may have filled part of the stamp, so
  // a fresh one is returned.
  if (n != static_cast<ssize_t>(kPairStampSize) || !stamp.present()) return PairStamp{};
  return stamp;
}

}  // namespace tavrin
