// A UTF-16 text written once as UTF-8, with the byte offset of every code unit, so that any piece
// of the text can be taken as a view into the UTF-8 instead of being converted by itself. The
// segmenter's items and tokens are pieces of one normalised text that overlap (runs, the words in
// them, the words inside those), so converting each piece on its own converts most units two or
// three times.
//
// Without surrogates every code unit is one character, and the UTF-8 of a piece is exactly the
// bytes between the offsets of its ends. A surrogate (paired or not) breaks that: a pair cut at a
// piece's end becomes U+FFFD in the piece but one character in the whole. So the map refuses a
// text that holds one, and the caller converts piece by piece (text/codec.h) as before.
//
// Ownership: the UTF-8 goes into a buffer of the caller's (the result object that the pieces are
// handed out in), the offsets into the map's own; both only grow, so that a warmed-up map and
// buffer do not allocate. Thread safety: one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

class Utf8Map {
 public:
  // Writes `text` as UTF-8 at the start of `bytes` (whose size is then the room, at least 3 bytes a
  // unit) and maps its units. Returns false, mapping nothing, when the text holds a surrogate or
  // is 4 GiB of UTF-8 or more (the offsets are 32-bit). The pieces point into `bytes`, which must
  // then stay as it is while they are used.
  bool assign(std::u16string_view text, std::string& bytes);

  // The same for a text whose UTF-8 is already at hand: `utf8` must be exactly the UTF-8 of
  // `text`, which holds no surrogate (a decoded text that normalising did not change, say). The
  // bytes are copied and only the offsets are worked out, which is cheaper than writing the UTF-8.
  // Returns false, mapping nothing, for 4 GiB of UTF-8 or more.
  bool assignUtf8(std::u16string_view text, std::string_view utf8, std::string& bytes);

  // The UTF-8 of units [start, end) of the text last assigned; valid until the next assign().
  std::string_view piece(std::size_t start, std::size_t end) const {
    return std::string_view(base_ + offsets_[start], offsets_[end] - offsets_[start]);
  }

  // Gives back the offsets' memory when it holds more than `keepUnits` units.
  void shrink(std::size_t keepUnits);

 private:
  const char* base_ = nullptr;     // the caller's bytes last assigned
  std::vector<uint32_t> offsets_;  // per unit and one past the end: where its UTF-8 starts
};

}  // namespace tavrin
