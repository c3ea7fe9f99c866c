// A progress bar on standard error for long runs over files: shown only when standard error is a
// terminal and the input is known to be large, redrawn at most a few times a second, and erased
// when the work is done so that later messages start on a clean line.
//
// Ownership: one bar per command. Thread safety: one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>

namespace tavrin::cli {

class ProgressBar {
 public:
  // Inputs smaller than this finish too quickly to need a bar.
  static constexpr std::uint64_t kMinimumBytes = std::uint64_t{4} << 20;

  // Shows the bar when totalBytes is at least kMinimumBytes and standard error is a terminal.
  explicit ProgressBar(std::uint64_t totalBytes);
  ~ProgressBar() { finish(); }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(std::uint64_t bytesDone);
  // Erases the bar; later updates are ignored.
  void finish();

 private:
  void draw(std::uint64_t bytesDone);

  bool shown_ = false;
  std::uint64_t total_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tavrin::cli
