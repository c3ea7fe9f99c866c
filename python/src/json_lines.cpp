/*
 * Runs a Segmenter over each line of a chunk and gathers the output in one ChunkResult.
 * forEachLine() cuts the lines and keeps the counts, while the callback from each public function
 * does the segmenting and appends to the output.
 */
#include "json_lines.h"

#include "tavrin/output.h"

namespace tavrin::python {

namespace {

// Calls `each(line)` for every line of the chunk, counting lines and those with bad bytes.
template <class Each>
ChunkResult forEachLine(Segmenter& segmenter, std::string_view chunk, Each each) {
  ChunkResult result;
  std::size_t from = 0;
  while (from < chunk.size()) {
    // A line ends at CR LF, LF or a lone CR, as the command line's lines do.
    std::size_t end = chunk.find_first_of("\r\n", from);
    // When no line end is found, this wraps to 0 and is replaced just below. In "a\r\nb", end is 1
    // and next goes from 2 to 3, so the pair counts as one line end.
    std::size_t next = end + 1;
    if (end == std::string_view::npos) {
      end = next = chunk.size();
    } else if (chunk[end] == '\r' && next < chunk.size() && chunk[next] == '\n') {
      ++next;
    }
    each(result, chunk.substr(from, end - from));
    ++result.lines;
    // Read only after each() has run the segmenter on this line, so the callback must make exactly
    // one such call.
    if (segmenter.invalidSequences() != 0) ++result.linesWithBadBytes;
    from = next;
  }
  return result;
}

}  // namespace

ChunkResult segmentJsonLines(Segmenter& segmenter, std::string_view chunk, Encoding encoding) {
  return forEachLine(segmenter, chunk, [&](ChunkResult& r, std::string_view line) {
    appendJsonItems(r.output, segmenter.segment(line, encoding));
    r.output += '\n';
  });
}

ChunkResult tokenizeJsonLines(Segmenter& segmenter, std::string_view chunk,
                              const TokenOptions& options, Encoding encoding) {
  return forEachLine(segmenter, chunk, [&](ChunkResult& r, std::string_view line) {
    appendJsonTokens(r.output, segmenter.tokenize(line, options, encoding));
    r.output += '\n';
  });
}

ChunkResult packedItems(Segmenter& segmenter, std::string_view chunk, Encoding encoding) {
  return forEachLine(segmenter, chunk, [&](ChunkResult& r, std::string_view line) {
    const Items& items = segmenter.segment(line, encoding);
    // Pushed even when it is 0, so that itemCounts[i] stays the count of line i. It must match the
    // number of items written below, since _add_packed cuts the output by these counts.
    r.itemCounts.push_back(static_cast<uint32_t>(items.size()));
    for (const auto* list : {&items.words, &items.runs}) {
      for (std::string_view item : *list) {
        r.output += item;
        r.output += '\n';
      }
    }
  });
}

}  // namespace tavrin::python
