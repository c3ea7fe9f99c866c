// A fast 64-bit hash of bytes, for telling whether the files a cached result was made from are the
// ones in hand (lookup.dat, dictionary/lookup_file.h). Not for security: a file that someone made
// to collide gets no further than a file of their own choosing would, since what depends on the
// answer is checked for soundness on its own.
//
// Four independent lanes of 8 bytes each, so that the multiplies overlap: about 10 GB/s on one
// core, where the byte-wise FNV-1a of the pair stamp (a build-time hash) runs at about 1 GB/s and
// would add milliseconds to every start. The core library depends on ICU alone, which has no such
// hash; the function is short and its only contract is that equal bytes give equal values.
//
// Ownership: none; pure functions. Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {

// The hash of `size` bytes at `data`, continuing from `seed` (the result of an earlier call, to
// hash several pieces as one sequence of calls; pieces cut differently give different values).
uint64_t contentHash(const void* data, std::size_t size, uint64_t seed = 0);

}  // namespace tavrin
