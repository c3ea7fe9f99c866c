/*
 * Draws a one-line bar on standard error by going back to the line start with a carriage return
 * and writing over what is there. The constructor decides whether a bar is shown; update,
 * printLine and finish take the mutex and then call draw or erase, which expect it to be held.
 * Once finish has run, update draws nothing, while printLine still prints.
 */
#include "cli/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace tavrin::cli {

namespace {
constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
}  // namespace

ProgressBar::ProgressBar(std::uint64_t totalBytes)
    : shown_(totalBytes >= kMinimumBytes && isatty(STDERR_FILENO) == 1), total_(totalBytes) {}

void ProgressBar::update(std::uint64_t bytesDone) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  draw(bytesDone);
}

void ProgressBar::draw(std::uint64_t bytesDone) {
  if (bytesDone > total_) bytesDone = total_;
  // total_ cannot be zero here, since a shown bar has at least kMinimumBytes; 2,500,000 of
  // 10,000,000 bytes gives 10 filled cells and 25%.
  const int filled = static_cast<int>(bytesDone * kBarWidth / total_);
  char bar[kBarWidth + 1];
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  std::fprintf(stderr, "\r[%s] %3d%%  %.1f of %.1f MB", bar,
               static_cast<int>(bytesDone * 100 / total_), static_cast<double>(bytesDone) / 1e6,
               static_cast<double>(total_) / 1e6);
  std::fflush(stderr);
}

void ProgressBar::erase() {
  // Pads an empty string to 80 columns: 49 for the bar and percentage, 31 for the sizes.
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 40, "");
}

void ProgressBar::printLine(const std::string& line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (shown_) erase();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  lastDraw_ = {};  // redraw at the next update
}

void ProgressBar::finish() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!shown_) return;
  shown_ = false;
  erase();
  std::fflush(stderr);
}

}  // namespace tavrin::cli
