#include "segmenter/splitter.h"

#include "segmenter/classes.h"

namespace tavrin {

namespace {

// The text as if framed by "**" on both sides: positions outside it read as the asterisk, which is
// class 0 for every test, so every run ends at the text's end and the number test's window of three
// characters never leaves the frame. No padded copy is built.
inline char16_t paddedAt(std::u16string_view text, std::size_t k) {
  return k < text.size() ? text[k] : u'*';
}

// Index one past the end of the run of class cls that starts at start, at most kMaxRunLength long.
std::size_t runEnd(std::u16string_view text, std::size_t start, uint8_t cls) {
  const std::size_t n = text.size();
  const std::size_t limit = n - start > kMaxRunLength ? start + kMaxRunLength : n;
  std::size_t j = start + 1;
  switch (cls) {
    case CLASS_HAN:
      while (j < limit && bn3Unit(text[j])) ++j;
      break;
    case CLASS_NUMBER:
      while (j < limit && bn4Units(text[j - 1], text[j], paddedAt(text, j + 1))) ++j;
      break;
    default:
      while (j < limit && bn5Unit(text[j])) ++j;
      break;
  }
  return j;
}

}  // namespace

RunSpan nextRun(std::u16string_view text, std::size_t from) {
  const std::size_t n = text.size();
  for (std::size_t i = from; i < n; ++i) {
    const uint8_t cls = banUnit(text[i]);
    if (cls == CLASS_OTHER) continue;
    // A run longer than kMaxRunLength stops there; the scan goes on at the next character, which
    // opens a further run like any other, so no text is lost.
    return RunSpan{i, runEnd(text, i, cls), cls};
  }
  return RunSpan{n, n, CLASS_OTHER};
}

uint8_t bsa(SegmentState& state, std::u16string_view hds1) {
  state.reset();
  for (RunSpan r = nextRun(hds1, 0); r.start < hds1.size(); r = nextRun(hds1, r.end)) {
    const std::u16string_view run = hds1.substr(r.start, r.end - r.start);
    if (state.recordResult(run) && r.cls == CLASS_HAN && run.size() > 2) {
      state.queueRun(state.resultList(state.resultCount()));
    }
  }
  return 0;
}

}  // namespace tavrin
