#include <memory>

#include "index/word_index.h"
#include "library/segmenter_state.h"
#include "text/codec.h"
#include "text/decoder.h"
#include "text/normalise.h"

namespace tavrin {

struct OccurrenceIndex::Data {
  WordIndex index;
  std::u16string word;  // scratch for add()
};

OccurrenceIndex::OccurrenceIndex() : data_(std::make_unique<Data>()) {}
OccurrenceIndex::~OccurrenceIndex() = default;
OccurrenceIndex::OccurrenceIndex(OccurrenceIndex&&) noexcept = default;
OccurrenceIndex& OccurrenceIndex::operator=(OccurrenceIndex&&) noexcept = default;

void OccurrenceIndex::add(std::string_view word, int32_t document) {
  // Called for every item of every document: decoding into the kept scratch allocates nothing
  // once it has grown.
  data_->word.clear();
  threadDecoder(Encoding::Utf8).decodeAppend(word, data_->word);
  data_->index.whm(data_->word, document);
}

void OccurrenceIndex::addItems(const Segmenter& segmenter, int32_t document) {
  WordIndex& index = data_->index;
  forEachItem(segmenter.state_->segmentState,
              [&index, document](std::u16string_view item) { index.whm(item, document); });
}

OccurrenceIndex::Postings OccurrenceIndex::find(std::string_view word) const {
  Postings result;
  const int32_t entry = data_->index.find(normaliseText(utf8ToUtf16(word)));
  if (entry <= 0) return result;
  result.occurrences = data_->index.wordEntries()[static_cast<std::size_t>(entry)].occurrences;
  for (int32_t document : data_->index.postingsOf(entry)) result.documents.push_back(document);
  return result;
}

int64_t OccurrenceIndex::entryCount() const {
  return data_->index.wordEntryCount();
}

int64_t OccurrenceIndex::postingCount() const {
  return data_->index.postingCount();
}

}  // namespace tavrin
