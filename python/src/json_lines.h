// The JSON Lines that `tavrin segment --json` and `tavrin tokenize --json` print, made from a chunk
// of input lines, and the items of a chunk packed for a word-occurrence index. The cluster engine
// (tavrin.distributed) runs these on its workers, so that a corpus segmented there gives, byte for
// byte, what the command line gives.
//
// Lines are cut as the command line cuts them: at CR LF, LF or a lone CR; the end of the chunk
// ends its last line (a chunk ending in a line end has no empty line after it). The JSON is
// written by the library's own writers (tavrin/output.h), which the command line uses too.
//
// Ownership: none beyond one call. Thread safety: one Segmenter per thread, as always.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/tavrin.h"

namespace tavrin::python {

struct ChunkResult {
  std::string output;  // JSON Lines, one per input line; or the items, one per line (packed)
  std::vector<uint32_t> itemCounts;  // packed items: the number of items of each document
  uint64_t lines = 0;
  uint64_t linesWithBadBytes = 0;  // lines holding bytes not valid in the encoding
};

// One {"words":[...],"runs":[...]} line per input line.
ChunkResult segmentJsonLines(Segmenter& segmenter, std::string_view chunk, Encoding encoding);

// One {"tokens":[{"text","kind","pos","start","end"},...]} line per input line, start and end as
// byte offsets into the line as given.
ChunkResult tokenizeJsonLines(Segmenter& segmenter, std::string_view chunk,
                              const TokenOptions& options, Encoding encoding);

// The classic items of every line (the words, then the runs), each followed by LF, with the
// number of items per line: what a word-occurrence index adds under each document. Items never
// hold an LF, since an LF separates runs.
ChunkResult packedItems(Segmenter& segmenter, std::string_view chunk, Encoding encoding);

}  // namespace tavrin::python
