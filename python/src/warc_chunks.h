// The documents of a range of a WARC file, as `tavrin segment|tokenize|index --warc` makes them,
// for the cluster engine (tavrin.distributed): a task holds whole records (or whole gzip members)
// of one file, from `baseOffset` on, and gives the JSON Lines the command line prints for them,
// or their items packed for a word-occurrence index, with the problems met on the way.
//
// Ownership: none beyond one call. Thread safety: one Segmenter per thread, as always.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json_lines.h"
#include "tavrin/tavrin.h"

namespace tavrin::python {

struct WarcChunkResult {
  ChunkResult chunk;  // `lines` counts the documents: records that hold a page
  std::vector<std::pair<uint64_t, std::string>> problems;  // (file offset, what was wrong)
};

enum class WarcOutput {
  SegmentJson,   // {"words":..,"runs":..,"encoding":..,...,"uri":..,"record":..} per document
  TokenizeJson,  // {"tokens":..,"encoding":..,...,"uri":..,"record":..} per document
  PackedItems,   // the items of each document, each followed by LF, with their counts
};

WarcChunkResult warcChunk(Segmenter& segmenter, std::string_view bytes, uint64_t baseOffset,
                          WarcOutput output, const TokenOptions& options);
// The same for the rest of the file at `path`, from `baseOffset` (a member start) on, read as a
// stream: a member too long to carry in a task (a file gzipped whole). Throws std::runtime_error
// when the file cannot be read.
WarcChunkResult warcFileChunk(Segmenter& segmenter, const std::string& path, uint64_t baseOffset,
                              WarcOutput output, const TokenOptions& options);

// The offset in `block` (a file's bytes from a record or member start) where the next range
// should begin, for a block of a gzip or plain WARC file: the last record or member start at or
// after `from`; 0 when there is none yet.
std::size_t warcCutPoint(std::string_view block, bool gzip, std::size_t from);

}  // namespace tavrin::python
