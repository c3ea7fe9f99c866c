/*
 * Matches a run in two passes, the second looking inside the long words the first collected.
 */
#include "segmenter/matcher.h"

#include "segmenter/word_scan.h"

namespace tavrin {

void matchRun(SegmentState& state, const RunWords& words, std::u16string_view run) {
  std::vector<std::u16string_view>& longWords = state.longWordsScratch();
  // The scratch list outlives a run; uncleared, an earlier run's long words would be scanned
  // again.
  longWords.clear();
  const auto record = [&state](std::u16string_view s) { state.recordResult(s); };
  scanWords(words, run, longWords, record, record);
  scanInnerWords(words, longWords, 0, record);
}

uint8_t wxp(SegmentState& state, const DictionaryTable& dictionary, std::u16string_view hds1) {
  matchRun(state, RunWords(dictionary, hds1), hds1);
  return 0;
}

}  // namespace tavrin
