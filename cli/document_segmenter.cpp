/*
 * Turns a document's bytes into UTF-16 text, normalises it and segments it into the state that
 * callers then read.
 */
#include "cli/document_segmenter.h"

#include "frontend/segment_command.h"
#include "segmenter/segment.h"

namespace tavrin::cli {

DocumentSegmenter::DocumentSegmenter(const DictionaryTable& dictionary, InputEncoding encoding)
    : dictionary_(dictionary), decoder_(encoding) {}

bool DocumentSegmenter::segmentBytes(std::string_view bytes) {
  // decodeAppend adds to text_, so the previous document must go first.
  text_.clear();
  const bool bad = decoder_.decodeAppend(bytes, text_) != 0;
  // Invalid bytes do not stop the segmentation; they only change the result returned.
  segmentText(text_);
  return bad;
}

void DocumentSegmenter::segmentText(std::u16string_view text) {
  const std::u16string normalised = normaliseText(text);
  segmentNormalised(state_, dictionary_, normalised);
}

}  // namespace tavrin::cli
