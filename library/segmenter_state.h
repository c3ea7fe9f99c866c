// The scratch state behind one tavrin::Segmenter: decoders, the decoded and normalised text, the
// segmentation state and the buffers that the returned items and tokens point into. Every buffer
// is reused from one call to the next, so a warmed-up segmenter does not allocate. Internal to the
// library.
//
// Ownership: owned by its Segmenter; holds a share of the dictionary.
// Thread safety: one thread at a time, like its Segmenter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/dictionary_data.h"
#include "segmenter/state.h"
#include "segmenter/tokenizer.h"
#include "tavrin/tavrin.h"
#include "text/decoder.h"
#include "text/utf8_map.h"

namespace tavrin {

struct Segmenter::State {
  explicit State(const Dictionary& d);

  // Decodes `input` into `normalised` (with byte offsets when asked) and normalises it there: the
  // decoded text itself is not kept, which saves a copy of the document.
  // Returns true when `normalised` is exactly what `input` says in UTF-8 (well formed, nothing
  // normalised away; only asked without offsets), so that its UTF-8 is `input` itself.
  bool decodeAndNormalise(std::string_view input, Encoding encoding, bool withOffsets);
  // Decodes, normalises and segments `input` into segmentState; returns decodeAndNormalise's
  // answer, which collectItems() takes.
  bool segmentDocument(std::string_view input, Encoding encoding);
  // Fills `items` from the segmentation state, whose strings are all views into `normalised`:
  // through utf8Map when the document is at most kMaxMappedUnits long, else item by item. Tokens
  // take their texts the same way.
  // utf8OfNormalised: the UTF-8 of `normalised` when it is at hand (see decodeAndNormalise), else
  // a view with a null data().
  void collectItems(std::string_view utf8OfNormalised = {});

  Dictionary dictionary;
  const DictionaryTable& table;
  std::u16string normalised;
  std::vector<uint32_t> byteOffsets;  // per code unit of the document: where its character starts
  std::size_t invalidSequences = 0;

  SegmentState segmentState;
  Items items;
  // The map costs 7 bytes per unit of the document. A document longer than this (about 3 MB of
  // Chinese UTF-8: a whole file rather than a line) is converted item by item instead, so that the
  // map does not add to what a long document costs.
  static constexpr std::size_t kMaxMappedUnits = std::size_t{1} << 20;
  Utf8Map utf8Map;
  std::string itemBytes;  // the UTF-8 text of every item, back to back; its size is the room
  std::vector<std::size_t> itemEnds;

  std::vector<TokenSpan> spans;
  std::vector<std::u16string_view> longWords;
  std::vector<Token> tokens;
  std::string tokenBytes;
  // Whether the document to tokenise has surrogates, found before normalising (which makes each
  // one "?"); then charIndex holds per code unit (and one past the end) the code points before.
  bool surrogates = false;
  std::vector<std::size_t> charIndex;
};

}  // namespace tavrin
