// The segmentation state of one segment command: the queue of Han runs waiting for the word
// matcher, the result list, and the record of strings already recorded in this command, so that no
// string is recorded twice. Every run and every word passes recordResult().
//
// A command works in two phases. The run phase (bsa) records runs and queues long Han runs; the
// phase switch saves the runs and starts the result list again from 1; the word phase (wxp) records
// words, and a word equal to any string recorded earlier in the command (run or word) is not
// recorded again.
//
// The state keeps views, not copies: every string given to recordResult() and queueRun() must stay
// valid and unchanged until the next reset(). The segmenter passes views into the command's
// normalised text, which outlives the command.
//
// Ownership: the caller owns the state, one per thread, and the texts its views read. reset()
// reuses its storage, so a warmed-up state records without allocating.
// Thread safety: not shareable; use one state per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrin {

class SegmentState {
 public:
  SegmentState();
  ~SegmentState();
  SegmentState(const SegmentState&) = delete;
  SegmentState& operator=(const SegmentState&) = delete;

  // Starts a new command: forgets every recorded string, empties the result list, the saved runs
  // and the run queue.
  void reset();

  // reset(), and the memory of lists that grew past what `keepStrings` strings need is given back
  // (after a very long document, so that a long-lived segmenter does not keep its peak).
  void resetAndShrink(std::size_t keepStrings);

  // Records s (a view, kept until reset()) unless an equal string was recorded earlier in this
  // command. Returns whether it was recorded.
  bool recordResult(std::u16string_view s);

  // Appends s (a view, kept until reset()) to the run queue.
  void queueRun(std::u16string_view s);

  // Saves the current results as the runs and sets resultCount() to 0; the memory of recorded
  // strings and the run queue stay as they are.
  void switchPhase();

  // 1-based accessors: the views given to recordResult() and queueRun().
  std::size_t resultCount() const { return recorded_.size() - phaseStart_; }
  std::u16string_view resultList(std::size_t i) const { return recorded_[phaseStart_ + i - 1]; }
  std::size_t runQueueCount() const { return queue_.size(); }
  std::u16string_view runQueue(std::size_t i) const { return queue_[i - 1]; }
  // The results saved by the last switchPhase(): the runs of the command.
  std::size_t runCount() const { return runsEnd_ - runsStart_; }
  std::u16string_view run(std::size_t i) const { return recorded_[runsStart_ + i - 1]; }

  // Scratch list for the word matcher's long words, kept here so that its storage is reused from
  // one call to the next. Only wxp() uses it.
  std::vector<std::u16string_view>& longWordsScratch() { return longWords_; }

 private:
  // One slot of the set of strings recorded in this command (open addressing, linear probing).
  // A slot is in use only when its stamp equals the current generation, so forgetting every
  // string is one increment.
  // 16 bytes: the set grows to twice the strings of a command, so a long document fills millions.
  struct SeenSlot {
    // The size in the low half, the stamp in the high one, so that one comparison tells both.
    static uint64_t pack(std::size_t size, uint32_t stamp) {
      return static_cast<uint32_t>(size) | uint64_t{stamp} << 32;
    }
    uint32_t stamp() const { return static_cast<uint32_t>(sizeStamp >> 32); }

    const char16_t* data = nullptr;
    // Recorded strings are runs (kMaxRunLength at most) or parts of runs, so the size fits.
    uint64_t sizeStamp = 0;
  };

  // Whether s is in the set; else `slot` is the free slot where it belongs.
  bool isSeen(std::u16string_view s, uint64_t hash, std::size_t& slot) const;
  void growSeen();
  void newGeneration();

  std::vector<std::u16string_view> recorded_;  // every string recorded in this command, in order
  std::size_t phaseStart_ = 0;                 // results of the current phase start here
  std::size_t runsStart_ = 0, runsEnd_ = 0;    // the saved runs
  std::vector<std::u16string_view> queue_;
  std::vector<std::u16string_view> longWords_;

  std::vector<SeenSlot> seen_;  // physical capacity, a power of two
  std::size_t seenMask_ = 0;    // active table size - 1; the active part starts small each command
  unsigned seenShift_ = 0;      // 64 - log2(active table size): a string's first slot is
                                // its hash's top bits
  uint32_t generation_ = 1;
};

// Calls f(item) for the word-phase items of the last command in `state`, then for its runs: the
// order in which the window and the command line show them.
template <class F>
void forEachItem(const SegmentState& state, F&& f) {
  for (std::size_t i = 1; i <= state.resultCount(); ++i) f(state.resultList(i));
  for (std::size_t i = 1; i <= state.runCount(); ++i) f(state.run(i));
}

}  // namespace tavrin
