// The scratch state behind one tavrin::Segmenter: the decoded and normalised text, the
// segmentation state and what turns them into the caller's items and tokens. Every buffer is
// reused from one call to the next, so a warmed-up segmenter does not allocate; after a very long
// document the large ones are given back. Internal to the library.
//
// Ownership: owned by its Segmenter; holds a share of the dictionary.
// Thread safety: one thread at a time, like its Segmenter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library/dictionary_data.h"
#include "segmenter/state.h"
#include "segmenter/stop_words.h"
#include "segmenter/tokenizer.h"
#include "segmenter/word_cut.h"
#include "tavrin/tavrin.h"
#include "text/decoder.h"
#include "text/utf8_map.h"

namespace tavrin {

struct Segmenter::State {
  explicit State(const Dictionary& d);

  // Decodes `input` into `normalised` and normalises it there (with byte offsets when asked, for
  // tokens, it folds it for tokens instead: text/token_fold.h); the decoded text itself is not
  // kept, which saves a copy of the document.
  // Returns true when `normalised` is exactly what `input` says in UTF-8 (well formed, nothing
  // normalised away; only asked without offsets), so that its UTF-8 is `input` itself. With
  // offsets, foldedUtf8 is set instead.
  bool decodeAndNormalise(std::string_view input, Encoding encoding, bool withOffsets);
  // Decodes, normalises and segments `input` into segmentState; returns decodeAndNormalise's
  // answer, which collectItems() takes.
  bool segmentDocument(std::string_view input, Encoding encoding);
  // Fills `out` from the segmentation state, whose strings are all views into `normalised`:
  // through utf8Map when the document is at most kMaxMappedUnits long, else item by item. Tokens
  // take their texts the same way.
  // utf8OfNormalised: the UTF-8 of `normalised` when it is at hand (see decodeAndNormalise), else
  // a view with a null data().
  void collectItems(Items& out, std::string_view utf8OfNormalised = {});
  // Turns spans[from..] (which lie in units [lo, hi) of `normalised`) into tokens appended to
  // `tokens`, their texts written into `text` (which must not be written again while they are
  // used). unitOffset(i) is the caller's offset of unit i, which foldedUtf8 (when set) is indexed
  // by.
  template <class UnitOffset>
  void makeTokens(std::size_t lo, std::size_t hi, std::vector<Token>& tokens, std::string& text,
                  UnitOffset unitOffset);
  // Takes the options' stop words out of `spans` (the next spans of the document).
  void dropStopWords(const TokenOptions& options);
  // Puts after each Han token of `tokens` its pinyin tokens, their texts appended to `text` (the
  // buffer the tokens' texts point into, which may move: the views follow it).
  void addPinyin(std::vector<Token>& tokens, std::string& text);
  // Index mode: each colocated part tied by - or _ takes its joined form
  // (segmenter/joined_forms.h).
  void addJoinedForms(std::vector<Token>& tokens, std::string& text);
  // Inserts, after each token, the colocated tokens that derive(token, add) adds by
  // add(kind, text).
  template <class Derive>
  void addDerived(std::vector<Token>& tokens, std::string& text, Derive&& derive);
  // After a document of `units` code units: gives back the memory of buffers that such a
  // document grew far past what usual documents need.
  void shrinkAfter(std::size_t units);

  Dictionary dictionary;
  const DictionaryTable& table;
  std::u16string normalised;
  std::vector<uint32_t> byteOffsets;  // per code unit of the document: where its character starts
  // The input itself when every token's UTF-8 is its bytes with ASCII capitals made small (well
  // formed, no surrogates, folding changed nothing else but punctuation that no token holds:
  // foldForTokens). The UTF-8 of a token's units [a, b) is then the input from byteOffsets[a] to
  // byteOffsets[b] (the input's size for b past the end), lowered, which makeTokens copies instead
  // of writing each unit again. A view with a null data() otherwise.
  std::string_view foldedUtf8;
  std::size_t invalidSequences = 0;

  SegmentState segmentState;
  // The map costs 7 bytes per unit of the document. A document longer than this (about 3 MB of
  // Chinese UTF-8: a whole file rather than a line) is converted item by item instead, so that the
  // map does not add to what a long document costs.
  static constexpr std::size_t kMaxMappedUnits = std::size_t{1} << 20;
  Utf8Map utf8Map;
  std::vector<std::size_t> itemEnds;

  std::vector<TokenSpan> spans;
  StopWordFilter stopWords;
  // addDerived()'s scratch: the tokens with the new ones, and the new ones' texts (addJoinedForms()
  // uses the texts).
  std::vector<Token> withPinyin;
  std::string pinyinText;
  struct PinyinSpelt {
    std::size_t at, offset, length;  // withPinyin[at]'s text: pinyinText[offset, offset + length)
  };
  std::vector<PinyinSpelt> pinyinSpelt;
  std::vector<std::u16string_view> longWords;
  // The streaming tokenize()'s tokens of one slice, and their texts.
  std::vector<Token> sliceTokens;
  std::string sliceText;
  // Whether the document to tokenise has surrogates (looked for in the text folded for tokens,
  // which keeps them, or in UTF-16 input as given); then charIndex holds per code unit (and one
  // past the end) the code points before.
  bool surrogates = false;
  std::vector<uint32_t> charIndex;

  // cutWords(): the decoded text as given (blocks are judged on it), its words, and their cutter.
  std::u16string decoded;
  std::vector<WordCutSpan> wordSpans;
  WordCutter wordCutter;

  // A document longer than this many code units (about 6 MB of Chinese UTF-8) leaves its large
  // buffers to be given back afterwards.
  static constexpr std::size_t kKeepUnits = std::size_t{1} << 21;
  // The streaming tokenize() hands tokens on in slices of at least this many.
  static constexpr std::size_t kSliceTokens = 8192;
};

// Notes whether `text` holds a surrogate and, if so, sets charIndex[i] to the code points that
// begin before code unit i, for i in 0..n (a pair's trail unit shares its lead's); false, with
// charIndex untouched, when every unit is a code point.
bool indexCodePoints(std::u16string_view text, std::vector<uint32_t>& charIndex);

}  // namespace tavrin
