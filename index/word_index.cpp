#include "index/word_index.h"

#include <limits>

#include "dictionary/hash.h"
#include "dictionary/table.h"

namespace tavrin {

namespace {

constexpr int32_t kLongMax = std::numeric_limits<int32_t>::max();

// Makes room for one more element in advance, so that the appends that follow cannot throw and an
// addition either happens completely or not at all.
template <class T>
void reserveOneMore(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(v.size() * 2);
}

// Every addition takes one posting, and every new entry comes with its first posting, so
// wordEntryCount <= postingCount and each entry's occurrences <= postingCount. Keeping postingCount
// inside the 32-bit range therefore keeps every counter and field inside it.
void checkRoomForPosting(int32_t postingCount) {
  if (postingCount == kLongMax) {
    throw IndexFullError("word index is full: it already holds 2147483647 postings");
  }
}

}  // namespace

WordIndex::WordIndex() : wordBuckets_(kWordBucketCount + 1, 0), wordEntries_(1), postings_(1) {}

uint8_t WordIndex::wdm(int32_t mw, int32_t pid) {
  checkRoomForPosting(postingCount_);
  reserveOneMore(postings_);
  postings_.push_back(Posting{pid, 0});
  ++postingCount_;
  if (mw > 0) postings_[mw].next = postingCount_;
  return 0;
}

WordIndex::Key WordIndex::keyOf(std::u16string_view ss) {
  const std::u16string_view t = trimSpaces(ss);
  if (t.empty()) return Key{};
  const int32_t h = m2c(t);
  return Key{hashSlot(h, kWordBucketCount), h, m2d(t)};
}

uint8_t WordIndex::whm(std::u16string_view ss, int32_t pid) {
  return addKey(keyOf(ss), pid);
}

uint8_t WordIndex::addKey(const Key& key, int32_t pid) {
  if (key.bucket == 0) return 0;
  const uint32_t bucket = key.bucket;
  const int32_t h = key.hash;
  const int32_t fp = key.fingerprint;

  int32_t cur = wordBuckets_[bucket];
  if (cur > 0) {
    while (true) {
      WordEntry& e = wordEntries_[cur];
      if (e.fingerprint == fp) {
        wdm(e.lastPosting, pid);  // throws before any change when full
        ++e.occurrences;
        e.lastPosting = postingCount_;
        return 0;
      }
      if (e.next <= 0) break;
      cur = e.next;
    }
  }

  // A new entry, at the end of the chain (or as the bucket's head). Room for it and its posting
  // is made first so that nothing below can fail halfway.
  checkRoomForPosting(postingCount_);
  reserveOneMore(wordEntries_);
  reserveOneMore(postings_);
  const int32_t first = postingCount_ + 1;
  wordEntries_.push_back(WordEntry{h, fp, 0, first, first, 1});
  ++wordEntryCount_;
  wdm(0, pid);
  if (cur > 0) {
    wordEntries_[cur].next = wordEntryCount_;
  } else {
    wordBuckets_[bucket] = wordEntryCount_;
  }
  return 0;
}

int32_t WordIndex::find(std::u16string_view word) const {
  const std::u16string_view t = trimSpaces(word);
  if (t.empty()) return 0;
  const int32_t fp = m2d(t);
  for (int32_t e = wordBuckets_[hashSlot(m2c(t), kWordBucketCount)]; e > 0;
       e = wordEntries_[e].next) {
    if (wordEntries_[e].fingerprint == fp) return e;
  }
  return 0;
}

}  // namespace tavrin
