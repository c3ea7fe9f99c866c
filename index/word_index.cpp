#include "index/word_index.h"

#include <algorithm>
#include <limits>
#include <string>

#include "dictionary/hash.h"
#include "dictionary/table.h"
#include "index/word_batch.h"

namespace tavrin {

namespace {

constexpr int32_t kLongMax = std::numeric_limits<int32_t>::max();

// Makes room for one more element in advance, so that the appends that follow cannot throw and an
// addition either happens completely or not at all.
template <class T>
void reserveOneMore(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(v.size() * 2);
}

// The same for n more, still doubling so that many batches cost amortised constant time each.
template <class T>
void reserveMore(std::vector<T>& v, std::size_t n) {
  if (v.capacity() - v.size() < n) v.reserve(std::max(v.size() * 2, v.size() + n));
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

void WordIndex::reservePostings(std::size_t postings) {
  // Element 0 is unused, and no more than INT32_MAX postings can be added. Text repeats its words
  // often enough that its distinct words stay well under a sixteenth of its postings (1/33 in
  // 20 MB of Chinese prose, 1/166 in technical text), so room for that many entries keeps them
  // from being copied too.
  const std::size_t n = std::min(postings, static_cast<std::size_t>(kLongMax));
  postings_.reserve(n + 1);
  wordEntries_.reserve(n / 16 + 1);
}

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

void WordIndex::addBatch(const WordBatch& batch, int32_t firstPid) {
  const std::vector<Posting>& added = batch.postings();
  const std::vector<BatchWord>& words = batch.words();
  if (added.empty()) return;
  if (added.size() > static_cast<std::size_t>(kLongMax - postingCount_)) {
    throw IndexFullError("word index is full: it holds " + std::to_string(postingCount_) +
                         " postings and a batch of " + std::to_string(added.size()) +
                         " would take it past 2147483647");
  }
  if (firstPid < 0 || batch.lastDocument() > kLongMax - firstPid) {
    throw IndexFullError("word index pid past 2147483647: first " + std::to_string(firstPid) +
                         " plus the batch's document " + std::to_string(batch.lastDocument()));
  }
  reserveMore(wordEntries_, words.size());
  reserveMore(postings_, added.size());

  // Posting n of the batch becomes posting base + n of the index. Each word is looked up once;
  // a known word's chain is linked to the word's first posting of the batch, whose own chain
  // the batch has linked already. Reading ahead as OccurrenceIndex::add(keys, ...) does: the
  // bucket of word k + 3 * kAhead, the entry of word k + 2 * kAhead and the latest posting of
  // word k + kAhead, which a known word's link is written to.
  constexpr std::size_t kAhead = 16;
  const int32_t base = postingCount_;
  const std::size_t n = words.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + 3 * kAhead < n) prefetchBucket(words[k + 3 * kAhead].key);
    if (k + 2 * kAhead < n) prefetchEntry(words[k + 2 * kAhead].key);
    if (k + kAhead < n) prefetchPosting(words[k + kAhead].key);
    const BatchWord& w = words[k];
    const int32_t first = base + w.firstPosting;
    const int32_t last = base + w.lastPosting;
    int32_t cur = wordBuckets_[w.key.bucket];
    bool known = false;
    while (cur > 0) {
      WordEntry& e = wordEntries_[static_cast<std::size_t>(cur)];
      if (e.fingerprint == w.key.fingerprint) {
        postings_[static_cast<std::size_t>(e.lastPosting)].next = first;
        e.lastPosting = last;
        e.occurrences += w.occurrences;
        known = true;
        break;
      }
      if (e.next <= 0) break;
      cur = e.next;
    }
    if (known) continue;
    wordEntries_.push_back(WordEntry{w.key.hash, w.key.fingerprint, 0, first, last, w.occurrences});
    ++wordEntryCount_;
    if (cur > 0) {
      wordEntries_[static_cast<std::size_t>(cur)].next = wordEntryCount_;
    } else {
      wordBuckets_[w.key.bucket] = wordEntryCount_;
    }
  }
  for (const Posting& p : added) {
    postings_.push_back(Posting{firstPid + p.pid, p.next > 0 ? base + p.next : 0});
  }
  postingCount_ += static_cast<int32_t>(added.size());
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
