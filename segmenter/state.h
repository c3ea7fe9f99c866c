// The segmentation state of one segment command: the queue of Han runs waiting for the word matcher,
// the result list, and the record of strings already recorded in this command, so that no string is
// recorded twice. Every run and every word passes recordResult().
//
// A command works in two phases. The run phase (bsa) records runs and queues long Han runs; the phase
// switch saves the runs and starts the result list again from 1; the word phase (wxp) records words,
// and a word equal to any string recorded earlier in the command (run or word) is not recorded again.
//
// Ownership: the caller owns the state, one per thread. reset() reuses its storage, so a warmed-up
// state records without allocating.
// Thread safety: not shareable; use one state per thread.
#pragma once

#include <cstddef>
#include <string_view>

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

  // Records s unless an equal string was recorded earlier in this command. Returns whether it was
  // recorded.
  bool recordResult(std::u16string_view s);

  // Appends s to the run queue.
  void queueRun(std::u16string_view s);

  // Saves the current results as the runs and sets resultCount() to 0; the memory of recorded
  // strings and the run queue stay as they are.
  void switchPhase();

  // 1-based accessors. Every view stays valid until the next reset(), even while more strings are
  // recorded or queued.
  std::size_t resultCount() const;
  std::u16string_view resultList(std::size_t i) const;
  std::size_t runQueueCount() const;
  std::u16string_view runQueue(std::size_t i) const;
  // The results saved by the last switchPhase(): the runs of the command.
  std::size_t runCount() const;
  std::u16string_view run(std::size_t i) const;

 private:
  struct Storage;
  Storage* storage_;
};

}  // namespace tavrin
