// Segmenter::cutWords: jieba's cuts (segmenter/word_cut.h) with the offsets of the input as given.
#include <unicode/utf16.h>

#include <limits>

#include "library/segmenter_state.h"
#include "text/decoder.h"
#include "text/token_fold.h"

namespace tavrin {

namespace {

WordCutMode cutMode(CutMode mode) {
  switch (mode) {
    case CutMode::All:
      return WordCutMode::All;
    case CutMode::Search:
      return WordCutMode::Search;
    case CutMode::Default:
      break;
  }
  return WordCutMode::Default;
}

// Writes the spans the cutter left in s.wordSpans to `out`, each with two pairs of offsets: those
// of the caller's input, through `unitOffset`, and those in code points.
template <class UnitOffset>
void spansOut(Segmenter::State& s, std::u16string_view text, std::vector<WordSpan>& out,
              UnitOffset unitOffset) {
  // When this returns false, a unit's index is used as its code point index and charIndex is not
  // read. Otherwise the two differ: in U+1F600 followed by "a", the "a" starts at unit 2 but at
  // code point 1.
  const bool surrogates = indexCodePoints(text, s.charIndex);
  out.resize(s.wordSpans.size());
  for (std::size_t k = 0; k < s.wordSpans.size(); ++k) {
    const WordCutSpan w = s.wordSpans[k];
    out[k] = WordSpan{unitOffset(w.start), unitOffset(w.end),
                      surrogates ? s.charIndex[w.start] : w.start,
                      surrogates ? s.charIndex[w.end] : w.end};
  }
}

}  // namespace

void Segmenter::cutWords(std::string_view input, const CutOptions& options,
                         std::vector<WordSpan>& out, Encoding encoding) {
  // Refused before the state is touched, so the results of the last call stay as they were.
  if (input.size() >= std::numeric_limits<uint32_t>::max()) {
    throw Error("a document of 4 GiB or more cannot be cut; cut it into lines");
  }
  State& s = *state_;
  s.decoded.clear();
  s.invalidSequences = threadDecoder(encoding).decodeAppend(input, s.decoded, &s.byteOffsets);
  foldForTokensInto(s.decoded, s.normalised);
  s.wordCutter.cut(s.table, s.decoded, s.normalised, cutMode(options.mode), options.hmm,
                   s.wordSpans);
  const std::size_t units = s.decoded.size();
  // A span's end may equal `units`, one past the last decoded unit; that maps to the input's size
  // instead of an entry of byteOffsets.
  spansOut(s, s.decoded, out, [&](std::size_t unit) -> std::size_t {
    return unit < units ? s.byteOffsets[unit] : input.size();
  });
  s.shrinkAfter(units);
}

void Segmenter::cutWords(std::u16string_view input, const CutOptions& options,
                         std::vector<WordSpan>& out) {
  if (input.size() >= std::numeric_limits<uint32_t>::max()) {
    throw Error("a document of 4G code units or more cannot be cut; cut it into lines");
  }
  State& s = *state_;
  // Nothing is decoded here, so the count is reset; otherwise the one from an earlier call on
  // bytes would remain.
  s.invalidSequences = 0;
  foldForTokensInto(input, s.normalised);
  s.wordCutter.cut(s.table, input, s.normalised, cutMode(options.mode), options.hmm, s.wordSpans);
  // The input is already UTF-16, so unit indexes are the caller's offsets as they are.
  spansOut(s, input, out, [](std::size_t unit) { return unit; });
  s.shrinkAfter(input.size());
}

}  // namespace tavrin
