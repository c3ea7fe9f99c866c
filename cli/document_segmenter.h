// Segmenting one document for the command line, and walking its items in the order the window
// shows them: the word-phase items first, then the runs.
//
// Ownership: a DocumentSegmenter owns the segmentation state and the scratch buffers of one thread;
// it reads the shared dictionary. Thread safety: the dictionary may be shared by any number of
// segmenters; each segmenter belongs to one thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "cli/text_decoder.h"
#include "dictionary/table.h"
#include "segmenter/state.h"

namespace tavrin::cli {

// Calls f(item) for the word-phase items of the last command in `state`, then for its runs.
template <class F>
void forEachItem(const SegmentState& state, F&& f) {
  for (std::size_t i = 1; i <= state.resultCount(); ++i) f(state.resultList(i));
  for (std::size_t i = 1; i <= state.runCount(); ++i) f(state.run(i));
}

class DocumentSegmenter {
 public:
  DocumentSegmenter(const DictionaryTable& dictionary, InputEncoding encoding);

  // Decodes the document's bytes, normalises the text (FToJ, lower case) and segments it; the
  // items are then in state(). Returns whether the bytes held any sequence that is not valid in
  // the encoding (those became U+FFFD).
  bool segmentBytes(std::string_view bytes);

  // Segments a text that is already decoded.
  void segmentText(std::u16string_view text);

  const SegmentState& state() const { return state_; }

 private:
  const DictionaryTable& dictionary_;
  TextDecoder decoder_;
  SegmentState state_;
  std::u16string text_;
};

}  // namespace tavrin::cli
