#include "sqlite/unit_positions.h"

#include <sqlite3.h>

#include <algorithm>

namespace tavrin_sqlite {
namespace {

std::size_t codePointLength(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Stands in for a character that cannot be known (a Han token whose text and source do not
// split into the same number of characters, which folding never makes): it keeps the positions
// right and matches no typed text.
constexpr std::string_view kUnknownCharacter = "\x01";

}  // namespace

bool UnitPositions::emit(bool colocated, std::string_view text, std::size_t start, std::size_t end,
                         bool filler) {
  rc_ = sink_(context_, colocated ? FTS5_TOKEN_COLOCATED : 0, text, start, end, filler);
  return rc_ == SQLITE_OK;
}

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
  if (piece) takePiece(text, start, end, position, han);
  // A one-character Han token at the current position is that position's character.
  if (han && !text.empty() && codePointLength(text[0]) == text.size()) characterDone_ = true;
  return true;
}

bool UnitPositions::finish() {
  if (filling_ == Filling::PrefixQuery) return true;
  if (!closeCurrent()) return false;
  for (int64_t p = current_ + 1; p < pieceStart_ + static_cast<int64_t>(pieceCharacters_); ++p) {
    if (!fill(p)) return false;
  }
  return true;
}

bool UnitPositions::closeCurrent() {
  if (filling_ != Filling::Document || characterDone_ || current_ < pieceStart_ ||
      current_ >= pieceStart_ + static_cast<int64_t>(pieceCharacters_)) {
    return true;
  }
  const Character& c = characters_[static_cast<std::size_t>(current_ - pieceStart_)];
  characterDone_ = true;
  return emit(true, {pieceText_.data() + c.textStart, c.textLength}, c.start, c.end, true);
}

bool UnitPositions::fill(int64_t position) {
  current_ = position;
  characterDone_ = true;
  if (position < pieceStart_ || position >= pieceStart_ + static_cast<int64_t>(pieceCharacters_)) {
    return emit(false, kUnknownCharacter, 0, 0, true);
  }
  const Character& c = characters_[static_cast<std::size_t>(position - pieceStart_)];
  return emit(false, {pieceText_.data() + c.textStart, c.textLength}, c.start, c.end, true);
}

void UnitPositions::takePiece(std::string_view text, std::size_t start, std::size_t end,
                              uint32_t position, bool han) {
  pieceStart_ = position;
  pieceCharacters_ = 0;
  if (!han || text.size() > pieceText_.size() || end > source_.size()) return;
  text.copy(pieceText_.data(), text.size());
  std::size_t count = 0;
  std::size_t from = start;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const std::size_t length = codePointLength(text[i]);
    if (count == characters_.size() || from >= end || i + length > text.size()) return;
    const std::size_t sourceLength = codePointLength(source_[from]);
    characters_[count] = Character{static_cast<uint8_t>(i), static_cast<uint8_t>(length), from,
                                   std::min(from + sourceLength, end)};
    i += length;
    from += sourceLength;
  }
  if (from == end) pieceCharacters_ = count;
}

}  // namespace tavrin_sqlite
