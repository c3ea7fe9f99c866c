// Turns tavrin's token positions, which count units (a Han character, or a whole run of another
// kind: include/tavrin/tavrin.h), into the token stream FTS5 wants, where each token not flagged
// colocated takes the next position. A Han token of n characters at position p is followed by the
// next token at p + n, so the positions p + 1 .. p + n - 1 are filled, each with the character at
// that position (its folded text, its source offsets):
//
//   index mode (documents): every Han character at its own position, colocated with whatever
//     starts there, so a character is also findable by itself and a phrase finds its text
//     whichever way the document's pieces fell;
//   query mode: the characters inside every Han token, so 工作会议 (工作 at 0, 会议 at 2) is the
//     FTS5 phrase 工作 作 会议 议, which 工作电视电话会议 (会议 at 6) does not hold. The characters
//     after the last token's start let a second string joined by + ("人民" + "银行") follow at
//     the right position; a prefix query (`"中国人民银行 发"*`) has none after its last token, so
//     that FTS5 applies the * to the last word.
//
// A query token that is no word (a two-character run that the dictionary lacks, a stretch) is
// given as its characters instead, which the index holds wherever the text occurs.
//
// Ownership: one UnitPositions lives for one tokenisation and keeps the last piece's characters in
// fixed buffers. Thread safety: one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrin_sqlite {

// Receives each token for FTS5: flags (0 or FTS5_TOKEN_COLOCATED), the text, its source byte
// offsets, and whether it is a character that only fills a position. Returns an SQLite result
// code.
using TokenSink = int (*)(void* context, int flags, std::string_view text, std::size_t start,
                          std::size_t end, bool filler);

enum class Filling {
  Document,     // every Han character at its own position (also for highlight() and snippet())
  Query,        // the positions inside every Han token
  PrefixQuery,  // the positions inside every Han token but the last
};

class UnitPositions {
 public:
  // `source` is the UTF-8 text being tokenised, which the tokens' offsets point into.
  UnitPositions(std::string_view source, Filling filling, TokenSink sink, void* context)
      : source_(source), filling_(filling), sink_(sink), context_(context) {}

  // Gives one token of tavrin's, in tavrin's order (positions never decrease). `han` says it is
  // made of Han characters; `piece` that it is not colocated (pieces cover the text without
  // overlapping, so each position inside a Han token lies inside the last Han piece given).
  // False once the sink has answered anything but SQLITE_OK (the answer is then rc()).
  bool give(std::string_view text, std::size_t start, std::size_t end, uint32_t position, bool han,
            bool piece);

  // The characters after the last token's start, up to the end of its piece (not for a prefix
  // query).
  bool finish();

  // Gives a Han piece as its characters, each a token of its own at its own position.
  bool giveCharacters(std::string_view text, std::size_t start, std::size_t end, uint32_t position);

  int rc() const { return rc_; }

 private:
  struct Character {
    uint8_t textStart, textLength;  // in Piece::text
    std::size_t start, end;         // in the source
  };
  // A piece's position, and its characters when it is Han (count 0 otherwise).
  struct Piece {
    int64_t start = 0;
    std::size_t count = 0;
    std::array<Character, 64> characters{};
    std::array<char, 256> text{};

    bool holds(int64_t position) const {
      return position >= start && position < start + static_cast<int64_t>(count);
    }
    std::string_view textOf(const Character& c) const {
      return {text.data() + c.textStart, c.textLength};
    }
  };

  bool emit(bool colocated, std::string_view text, std::size_t start, std::size_t end, bool filler);
  // Documents: the character at the current position, unless a token of it is there already.
  bool closeCurrent();
  // The character of the current piece at `position` (a position inside it), non-colocated.
  bool fill(int64_t position);
  // Cuts a token into `piece`'s characters.
  void split(std::string_view text, std::size_t start, std::size_t end, uint32_t position, bool han,
             Piece& piece) const;

  std::string_view source_;
  Filling filling_;
  TokenSink sink_;
  void* context_;
  int rc_ = 0;
  int64_t current_ = -1;       // the position FTS5 is at: that of the last token emitted
  bool characterDone_ = true;  // the current position's character has been emitted
  Piece piece_;                // the last piece given
};

}  // namespace tavrin_sqlite
