// A stable least-significant-digit radix sort by an unsigned key of a known number of bits, for
// the load of long word lists: a million pairs sorted by bucket or by slot in a few sequential
// passes, where std::sort would compare and move each element about twenty times.
//
// Ownership: none; sorts the caller's vector in place (with one buffer of the same size).
// Thread safety: may be called from any thread on vectors no other thread touches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {

// Sorts `values` by keyOf(value), which must lie below 2^keyBits (at most 32), keeping the order of
// equal keys.
template <typename T, typename KeyOf>
void radixSortBy(std::vector<T>& values, unsigned keyBits, KeyOf keyOf) {
  constexpr unsigned kDigitBits = 11;
  constexpr std::size_t kDigits = std::size_t{1} << kDigitBits;
  std::vector<T> buffer(values.size());
  for (unsigned shift = 0; shift < keyBits; shift += kDigitBits) {
    std::array<std::size_t, kDigits> start{};
    for (const T& v : values) ++start[(keyOf(v) >> shift) & (kDigits - 1)];
    std::size_t sum = 0;
    for (std::size_t& s : start) {
      const std::size_t count = s;
      s = sum;
      sum += count;
    }
    for (const T& v : values) buffer[start[(keyOf(v) >> shift) & (kDigits - 1)]++] = v;
    values.swap(buffer);
  }
}

}  // namespace tavrin
