#include "segmenter/segment.h"

#include "segmenter/matcher.h"
#include "segmenter/splitter.h"

namespace tavrin {

void segmentNormalised(SegmentState& state, const DictionaryTable& dictionary,
                       std::u16string_view text) {
  bsa(state, text);
  state.switchPhase();
  // The queue does not grow during the word phase; its views stay valid while wxp records.
  const std::size_t queued = state.runQueueCount();
  for (std::size_t i = 1; i <= queued; ++i) wxp(state, dictionary, state.runQueue(i));
}

}  // namespace tavrin
