// A progress bar on standard error for long runs over files: shown only when standard error is a
// terminal and the input is known to be large, redrawn at most a few times a second, and erased
// when the work is done so that later messages start on a clean line.
//
// Ownership: one bar per command. Thread safety: any thread; calls are serialised inside.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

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
  // Prints one line on standard error (with its line end added) without mixing it into the bar.
  void printLine(const std::string& line);
  // Erases the bar; later updates are ignored.
  void finish();

 private:
  void draw(std::uint64_t bytesDone);
  void erase();

  std::mutex mutex_;
  bool shown_ = false;
  std::uint64_t total_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace tavrin::cli
