// Reading a long word list on several threads: its bytes cut into pieces of whole lines, and each
// piece decoded and cut into lines on a thread of its own, for a list of a million words that one
// thread takes 100 ms or more to decode, cut and hash.
//
// Only for bytes that are UTF-8 (the mark, if any, already taken off): a line end (CR LF, a lone
// CR, a lone LF) is never part of a multi-byte UTF-8 character, so the lines of the pieces are
// exactly the lines of the whole, and the whole is valid UTF-8 exactly when every piece is. A
// caller that finds a piece not valid reads the list as one piece the usual way
// (dictionary/word_list.h), which decides between UTF-8 and GBK and names the bad line.
//
// Ownership: none; the functions work on the caller's bytes, and what the callback writes is the
// caller's (one output per piece keeps the threads apart).
// Thread safety: may be called from any thread; readUtf8Pieces calls the callback from several
// threads at once, for different pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace tavrin {

// The index just after the first line end at or after `from` (CR LF counting as one), or
// bytes.size() when none is left.
std::size_t endOfLineFrom(std::string_view bytes, std::size_t from);

// Cuts the bytes into at most `count` pieces of about equal size, each made of whole lines (a piece
// ends just after a line end, or at the end of the bytes), in order; together they are the bytes.
// Fewer when the lines are too long to give that many; none for no bytes.
std::vector<std::string_view> cutAtLineEnds(std::string_view bytes, std::size_t count);

// How many pieces a list of `bytes` bytes is read in: one for a short list (below 1 MB the threads
// cost more than they save), else one per 512 KB up to the cores, at most 8.
std::size_t wordListPieceCount(std::size_t bytes);

// What reading one piece gave.
struct PieceReading {
  uint32_t lines = 0;    // the lines handed on (the last one included when stopped)
  bool valid = true;     // false: the piece is not valid UTF-8; some lines may have been handed on
  bool stopped = false;  // the callback returned false on line `lines`
};

// Called with the piece's index, the line's number within its piece (from 1) and the decoded line
// (its line end removed); false stops the reading of that piece.
using PieceLineCallback =
    std::function<bool(std::size_t piece, uint32_t line, std::u16string_view)>;

// Decodes each piece as UTF-8 and hands its lines to onLine in order, each piece on a thread of its
// own (the first on the caller's). An exception thrown by onLine stops its piece and is thrown
// again here, that of the earliest piece, once every thread has ended.
std::vector<PieceReading> readUtf8Pieces(std::span<const std::string_view> pieces,
                                         const PieceLineCallback& onLine);

}  // namespace tavrin
