#include "segmenter/matcher.h"

#include "segmenter/word_scan.h"

namespace tavrin {

uint8_t wxp(SegmentState& state, const DictionaryTable& dictionary, std::u16string_view hds1) {
  std::vector<std::u16string_view>& longWords = state.longWordsScratch();
  longWords.clear();
  const auto record = [&state](std::u16string_view s) { state.recordResult(s); };
  const RunWords words(dictionary, hds1);
  scanWords(words, hds1, longWords, record, record);
  scanInnerWords(words, longWords, 0, record);
  return 0;
}

}  // namespace tavrin
