#include "segmenter/segment.h"

#include "segmenter/matcher.h"
#include "segmenter/splitter.h"
#include "segmenter/word_masks.h"

namespace tavrin {

void segmentNormalised(SegmentState& state, const DictionaryTable& dictionary,
                       std::u16string_view text) {
  bsa(state, text);
  state.switchPhase();
  // The queue does not grow during the word phase; its views stay valid while wxp records. What
  // wxp does run by run is done here for batches of queued runs, their dictionary words asked all
  // at once first (segmenter/word_masks.h): the masks depend on the dictionary only, so the
  // recorded results are the same, in the same order.
  const std::size_t queued = state.runQueueCount();
  // Kept between calls: a fresh array of views would be zeroed on every call, for every line.
  static thread_local std::u16string_view batch[kMaxMaskedBatch];
  uint16_t masks[kMaxMaskedBatch];
  std::size_t i = 1;
  while (i <= queued) {
    std::size_t count = 0, units = 0;
    for (; i + count <= queued; ++count) {
      const std::u16string_view run = state.runQueue(i + count);
      if (!maskable(run) || units + run.size() > kMaxMaskedBatch) break;
      batch[count] = run;
      units += run.size();
    }
    if (count == 0) {  // a run the masks do not take, matched window by window
      wxp(state, dictionary, state.runQueue(i++));
      continue;
    }
    wordMasksOfRuns(dictionary, batch, count, masks);
    const uint16_t* runMasks = masks;
    for (std::size_t k = 0; k < count; ++k) {
      matchRun(state, RunWords(dictionary, batch[k], runMasks), batch[k]);
      runMasks += batch[k].size();
    }
    i += count;
  }
}

}  // namespace tavrin
