// Stop words for tokens: a set of folded words, and the pass that takes them out of a document's
// token spans after the tokenizer made them.
//
// The pass drops every piece and every colocated token whose text is a stop word. A Stretch piece,
// or a two-character Run piece that is no dictionary word, that holds a stop word inside is cut
// around it: the parts on either side become pieces of their own (a Character piece for one
// character, a Stretch for more), and the colocated characters that repeat those parts go. A
// dictionary word that holds a stop word (的确 with 的) is kept whole. A dropped word takes no
// position: the positions after it move up by the units it held (a Han character, or a run of
// another kind, is one unit), so the pieces of "A 的 B" stand where those of "A B" do. A colocated
// token keeps its place among the units that are left; one whose first character was dropped
// takes the position of the next unit that was kept.
//
// Ownership: a StopWordSet is immutable once made and shared through shared_ptr<const>; a
// StopWordFilter is scratch owned by one segmenter. Thread safety: a set may be read by any number
// of threads; a filter by one at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary/table.h"
#include "segmenter/tokenizer.h"

namespace tavrin {

class StopWordSet {
 public:
  // `words` folded for tokens already (text/token_fold.h); blanks are ignored, repeats kept once.
  explicit StopWordSet(std::vector<std::u16string> words);

  bool contains(std::u16string_view word) const;
  // Whether some stop word starts at units[at] and ends within `units`; its length in `length`.
  bool matchAt(std::u16string_view units, std::size_t at, std::size_t& length) const;
  std::size_t size() const { return words_.size(); }
  bool empty() const { return words_.empty(); }

 private:
  bool mayStart(char16_t unit) const { return (firstUnits_[unit >> 6] >> (unit & 63)) & 1; }

  std::vector<std::u16string> words_;  // sorted, distinct
  std::size_t longest_ = 0;            // code units of the longest word
  // A bit per code unit that begins some word: most tokens are turned away by one load.
  std::array<uint64_t, 1024> firstUnits_{};
};

class StopWordFilter {
 public:
  // Before the first spans of a document.
  void reset();
  // Takes the stop words out of `spans` (the next spans of `text`, in order), as the header says.
  // The streaming tokenizer calls it slice by slice; positions go on from one call to the next.
  void apply(const StopWordSet& stopWords, const DictionaryTable& dictionary,
             std::u16string_view text, std::vector<TokenSpan>& spans);

 private:
  struct Part {
    uint32_t start, end, position;
  };
  struct Drop {
    uint32_t start, end;  // code units of the text
    uint32_t units;       // the positions it held
  };
  // Appends the kept parts of `piece` to out_, recording them in parts_ and what was dropped in
  // drops_.
  void keepPiece(const StopWordSet& stopWords, const DictionaryTable& dictionary,
                 std::u16string_view text, const TokenSpan& piece);
  // The new position of a token at old position `position` whose text starts at `start`.
  uint32_t newPosition(std::u16string_view text, uint32_t position, uint32_t start) const;
  // Whether [start, end) lies inside a stop word that the last piece dropped.
  bool insideDropped(uint32_t start, uint32_t end) const;
  // Puts the last piece's tokens in order when it was cut: by position, parts before the colocated
  // tokens at theirs. A piece and its colocated tokens come from one run, so in one call.
  void orderGroup();

  int64_t dropped_ = 0;        // units dropped in the document so far
  int64_t droppedBefore_ = 0;  // of those, the ones before the last piece
  bool split_ = false;         // whether the last piece was cut
  uint32_t pieceStart_ = 0;    // the last piece's code units
  uint32_t pieceEnd_ = 0;
  std::size_t group_ = 0;       // where the last piece's tokens start in out_
  std::vector<Part> parts_;     // the kept parts of the last piece
  std::vector<Drop> drops_;     // the stop words the last piece lost, in order
  std::vector<TokenSpan> out_;  // scratch, swapped with the caller's spans
};

}  // namespace tavrin
