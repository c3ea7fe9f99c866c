// The word-occurrence index: an in-memory inverted index that counts how often each word was added
// and keeps, per word, a chain of postings (one per addition, holding the document number given
// with it, in the order of addition). Words are told apart only by their two hashes: m2c picks one
// of 2,000,000 buckets and, within a bucket, the m2d fingerprint decides. No word text is stored,
// so two words with the same bucket and fingerprint share one entry.
//
// Ownership: each WordIndex owns its tables; behind the public API each tavrin::OccurrenceIndex
// owns one (`tavrin index` and the Python binding build theirs through it). Entries and postings
// are only ever appended; nothing removes or resets them.
// Thread safety: whm(), addKey() and addBatch() need the index to themselves; keyOf() and the const
// members may be called from any number of threads while nobody adds.
#pragma once

#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "tavrin/errors.h"

namespace tavrin {

class WordBatch;

// Buckets of the index, numbered from 1: a word's bucket is its m2c mod this, plus one.
inline constexpr int32_t kWordBucketCount = 2000000;

struct WordEntry {
  int32_t hash = 0;          // m2c of the trimmed word; kept, but not used to search
  int32_t fingerprint = 0;   // m2d of the trimmed word: what tells entries of a bucket apart
  int32_t next = 0;          // next entry of the same bucket; 0 ends the chain
  int32_t firstPosting = 0;  // the word's first posting
  int32_t lastPosting = 0;   // the word's latest posting, where the next one is linked
  int32_t occurrences = 0;   // additions of the word = postings in its chain
};

struct Posting {
  int32_t pid = 0;   // the number given with the addition; stored, never interpreted
  int32_t next = 0;  // the same word's next posting; 0 for its latest
};

class WordIndex {
 public:
  // The postings of one entry, in the order of addition; iterating yields their pids.
  class PostingChain;

  // An empty index: every bucket 0, both counters 0. Allocates the 8 MB bucket table.
  WordIndex();

  // Adds one occurrence of `ss`, without leading and trailing U+0020, under `pid`: a new entry at
  // the end of its bucket's chain for a fingerprint not yet in the bucket, and in every case one
  // posting linked behind the entry's latest one. A blank word changes nothing. Always returns 0.
  // Throws IndexFullError when postingCount() is already INT32_MAX, std::bad_alloc when the tables
  // cannot grow; either way before anything changes.
  uint8_t whm(std::u16string_view ss, int32_t pid);

  // What whm() computes from a word before it touches the index; bucket 0 for a blank word.
  // Computing it needs no index, so any number of threads may make keys at once.
  struct Key {
    uint32_t bucket = 0;
    int32_t hash = 0;
    int32_t fingerprint = 0;
  };
  static Key keyOf(std::u16string_view ss);

  // whm() of the word whose key this is (nothing for a blank word's key).
  uint8_t addKey(const Key& key, int32_t pid);

  // Makes room for `postings` postings in all, and for entries for a sixteenth of them, so that
  // the tables are not copied as they grow to that size. Throws std::bad_alloc when the room
  // cannot be had; only the tables' capacity may have changed.
  void reservePostings(std::size_t postings);

  // Adds the batch's additions as addKey() of each in the batch's order would, the pid of each
  // being firstPid plus its document number in the batch: one lookup per distinct word of the
  // batch, then its postings appended as they are. Throws IndexFullError when the postings would
  // pass INT32_MAX or a pid would, std::bad_alloc when the tables cannot grow; either way before
  // anything changes.
  void addBatch(const WordBatch& batch, int32_t firstPid);

  // Hints for a caller that adds many keys: the three places addKey(key) reads one after the
  // other (the bucket, then its first entry, then that entry's latest posting). Each is worth
  // asking for once the one before it is in cache; they only speed up what addKey reads.
  void prefetchBucket(const Key& key) const { __builtin_prefetch(&wordBuckets_[key.bucket]); }
  void prefetchEntry(const Key& key) const {
    __builtin_prefetch(&wordEntries_[static_cast<std::size_t>(wordBuckets_[key.bucket])]);
  }
  void prefetchPosting(const Key& key) const {
    const WordEntry& e = wordEntries_[static_cast<std::size_t>(wordBuckets_[key.bucket])];
    __builtin_prefetch(&postings_[static_cast<std::size_t>(e.lastPosting)], 1);
  }

  // Appends a posting holding `pid` and, when mw > 0, links posting mw to it. Always returns 0.
  // addKey() (and so whm()) is its only caller; it is public because it is one of the index's two
  // operations, and it throws like whm().
  uint8_t wdm(int32_t mw, int32_t pid);

  // The entry that `word`, trimmed of U+0020 as whm() trims it, was added under; 0 when there is
  // none (also for a blank word). Any word with the same bucket and fingerprint finds that entry.
  int32_t find(std::u16string_view word) const;

  // The postings of entry e (1..wordEntryCount()).
  PostingChain postingsOf(int32_t e) const;

  // 1-based views, with element 0 unused and zero: wordBuckets()[1..kWordBucketCount],
  // wordEntries()[1..wordEntryCount()], postings()[1..postingCount()].
  const std::vector<int32_t>& wordBuckets() const { return wordBuckets_; }
  const std::vector<WordEntry>& wordEntries() const { return wordEntries_; }
  const std::vector<Posting>& postings() const { return postings_; }
  int32_t wordEntryCount() const { return wordEntryCount_; }
  int32_t postingCount() const { return postingCount_; }

 private:
  // Lets the tests put a counter at its limit without adding two billion postings.
  friend struct WordIndexTestAccess;

  std::vector<int32_t> wordBuckets_;
  std::vector<WordEntry> wordEntries_;
  std::vector<Posting> postings_;
  int32_t wordEntryCount_ = 0;
  int32_t postingCount_ = 0;
};

class WordIndex::PostingChain {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const int32_t*;
    using reference = const int32_t&;

    iterator() = default;
    iterator(const std::vector<Posting>* postings, int32_t at) : postings_(postings), at_(at) {}
    const int32_t& operator*() const { return (*postings_)[at_].pid; }
    iterator& operator++() {
      at_ = (*postings_)[at_].next;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    const std::vector<Posting>* postings_ = nullptr;
    int32_t at_ = 0;  // the current posting; 0 past the end
  };

  PostingChain(const std::vector<Posting>* postings, int32_t first)
      : postings_(postings), first_(first) {}
  iterator begin() const { return iterator(postings_, first_); }
  iterator end() const { return iterator(postings_, 0); }

 private:
  const std::vector<Posting>* postings_;
  int32_t first_;
};

inline WordIndex::PostingChain WordIndex::postingsOf(int32_t e) const {
  return PostingChain(&postings_, wordEntries_.at(static_cast<std::size_t>(e)).firstPosting);
}

}  // namespace tavrin
