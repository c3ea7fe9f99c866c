/*
 * Feeds a sink one non-colocated token per position, filling the gaps that multi-character Han
 * tokens leave. give() first completes the position it is leaving and fills those before the new
 * token, using the characters of the last piece, and only then replaces that piece. finish() must
 * follow the last token, to do the same for what remains.
 */
#include "sqlite/unit_positions.h"

#include <sqlite3.h>

#include <algorithm>

namespace tavrin_sqlite {
namespace {

// Reads the UTF-8 length from the lead byte alone: 人 starts with 0xE4, so 3. The byte must be the
// first of a character.
std::size_t codePointLength(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Stands in for a character that cannot be known (a Han token whose text and source do not
// split into the same number of characters, which folding never makes): it keeps the positions
// right and matches no typed text.
constexpr std::string_view kUnknownCharacter = "\x01";

}  // namespace

// Each call overwrites rc_, so callers must stop at the first false or a later success would hide
// the failure.
bool UnitPositions::emit(bool colocated, std::string_view text, std::size_t start, std::size_t end,
                         bool filler) {
  rc_ = sink_(context_, colocated ? FTS5_TOKEN_COLOCATED : 0, text, start, end, filler);
  return rc_ == SQLITE_OK;
}

// For a query with 工作 at 0 and 会议 at 2, the second call fills position 1 with 作, then emits 会议 and
// moves current_ to 2. A token whose position is not beyond current_ goes out as colocated.
bool UnitPositions::give(std::string_view text, std::size_t start, std::size_t end,
                         uint32_t position, bool han, bool piece) {
  if (position > current_) {
    if (!closeCurrent()) return false;
    for (int64_t p = current_ + 1; p < position; ++p) {
      if (!fill(p)) return false;
    }
    if (!emit(false, text, start, end, false)) return false;
    current_ = position;
    characterDone_ = false;
  } else if (!emit(true, text, start, end, false)) {
    return false;
  }
  // Split only after the gap is filled, since fill() still reads the previous piece. Colocated
  // tokens leave piece_ alone: the characters around them belong to the piece they lie in.
  if (piece) split(text, start, end, position, han, piece_);
  // A one-character Han token at the current position is that position's character.
  if (han && !text.empty() && codePointLength(text[0]) == text.size()) characterDone_ = true;
  return true;
}

bool UnitPositions::giveCharacters(std::string_view text, std::size_t start, std::size_t end,
                                   uint32_t position) {
  // A local piece, because each give() below overwrites piece_ while the text views still point
  // into this one.
  Piece characters;
  split(text, start, end, position, true, characters);
  if (characters.count == 0) return give(text, start, end, position, true, true);
  for (std::size_t i = 0; i < characters.count; ++i) {
    const Character& c = characters.characters[i];
    if (!give(characters.textOf(c), c.start, c.end, position + static_cast<uint32_t>(i), true,
              true)) {
      return false;
    }
  }
  return true;
}

bool UnitPositions::finish() {
  if (filling_ == Filling::PrefixQuery) return true;
  if (!closeCurrent()) return false;
  // After 会议 at 2 this emits 议 at 3. A last piece that is not Han, or could not be split, holds no
  // position and adds nothing.
  for (int64_t p = current_ + 1; piece_.holds(p); ++p) {
    if (!fill(p)) return false;
  }
  return true;
}

bool UnitPositions::closeCurrent() {
  if (filling_ != Filling::Document || characterDone_ || !piece_.holds(current_)) return true;
  const Character& c = piece_.characters[static_cast<std::size_t>(current_ - piece_.start)];
  characterDone_ = true;
  return emit(true, piece_.textOf(c), c.start, c.end, true);
}

bool UnitPositions::fill(int64_t position) {
  current_ = position;
  // The filler is itself this position's character, so closeCurrent() must not add it again.
  characterDone_ = true;
  if (!piece_.holds(position)) return emit(false, kUnknownCharacter, 0, 0, true);
  const Character& c = piece_.characters[static_cast<std::size_t>(position - piece_.start)];
  return emit(false, piece_.textOf(c), c.start, c.end, true);
}

// All or nothing: count stays 0 unless text and source run out together. The two advance
// separately because folding may change a character's byte length. Text is limited to 256 bytes,
// which keeps every textStart within uint8_t, and to 64 characters.
void UnitPositions::split(std::string_view text, std::size_t start, std::size_t end,
                          uint32_t position, bool han, Piece& piece) const {
  piece.start = position;
  piece.count = 0;
  if (!han || text.size() > piece.text.size() || end > source_.size()) return;
  text.copy(piece.text.data(), text.size());
  std::size_t count = 0;
  std::size_t from = start;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t length = codePointLength(text[i]);
    if (count == piece.characters.size() || from >= end || i + length > text.size()) return;
    const std::size_t sourceLength = codePointLength(source_[from]);
    piece.characters[count] = Character{static_cast<uint8_t>(i), static_cast<uint8_t>(length), from,
                                        std::min(from + sourceLength, end)};
    i += length;
    from += sourceLength;
  }
  if (from == end) piece.count = count;
}

}  // namespace tavrin_sqlite
