#include "dictionary/word_list_pieces.h"

#include <algorithm>
#include <string>

#include "dictionary/parallel_tasks.h"
#include "text/utf8_prefix.h"

namespace tavrin {

namespace {

// A piece is decoded a stretch of whole lines at a time into one buffer of about this many code
// units, reused, rather than into a buffer the size of the piece: that stays in cache and costs no
// fresh pages.
constexpr std::size_t kStretchBytes = std::size_t{1} << 16;

constexpr std::size_t kMinListBytesForPieces = std::size_t{1} << 20;
constexpr std::size_t kMinPieceBytes = std::size_t{1} << 19;

// Reads one piece; see readUtf8Pieces.
PieceReading readPiece(std::size_t index, std::string_view piece, const PieceLineCallback& onLine) {
  PieceReading reading;
  std::u16string text;
  std::size_t at = 0;
  while (at < piece.size()) {
    const std::size_t end = endOfLineFrom(piece, std::min(at + kStretchBytes, piece.size()) - 1);
    const std::string_view stretch = piece.substr(at, end - at);
    at = end;
    if (text.size() < stretch.size()) text.resize(stretch.size());
    std::size_t units = 0;
    if (decodeWellFormedUtf8(stretch, text.data(), &units) != stretch.size()) {
      reading.valid = false;
      return reading;
    }
    // The stretch ends just after a line end (or at the piece's end), so it holds whole lines, and
    // CR and LF are the same units decoded as they were bytes.
    const std::u16string_view all(text.data(), units);
    std::size_t pos = 0;
    while (pos < all.size()) {
      std::size_t lineEnd = pos;
      while (lineEnd < all.size() && all[lineEnd] != u'\n' && all[lineEnd] != u'\r') ++lineEnd;
      ++reading.lines;
      if (!onLine(index, reading.lines, all.substr(pos, lineEnd - pos))) {
        reading.stopped = true;
        return reading;
      }
      pos = lineEnd;
      if (pos < all.size()) {
        if (all[pos] == u'\r' && pos + 1 < all.size() && all[pos + 1] == u'\n') ++pos;
        ++pos;
      }
    }
  }
  return reading;
}

}  // namespace

std::size_t endOfLineFrom(std::string_view bytes, std::size_t from) {
  for (std::size_t i = from; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') return i + 1;
    if (bytes[i] == '\r') return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return bytes.size();
}

std::vector<std::string_view> cutAtLineEnds(std::string_view bytes, std::size_t count) {
  std::vector<std::string_view> pieces;
  count = std::max<std::size_t>(count, 1);
  std::size_t start = 0;
  for (std::size_t p = 1; p <= count && start < bytes.size(); ++p) {
    // The piece's last byte lies at or after its share of the bytes; it ends with that line.
    const std::size_t share = bytes.size() / count * p;
    const std::size_t end =
        p == count ? bytes.size() : endOfLineFrom(bytes, std::max(share, start + 1) - 1);
    pieces.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return pieces;
}

std::size_t wordListPieceCount(std::size_t bytes) {
  if (bytes < kMinListBytesForPieces) return 1;
  return std::clamp<std::size_t>(bytes / kMinPieceBytes, 1, taskLimit());
}

std::vector<PieceReading> readUtf8Pieces(std::span<const std::string_view> pieces,
                                         const PieceLineCallback& onLine) {
  std::vector<PieceReading> readings(pieces.size());
  runTasks(pieces.size(), [&](std::size_t p) { readings[p] = readPiece(p, pieces[p], onLine); });
  return readings;
}

}  // namespace tavrin
