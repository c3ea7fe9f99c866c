/*
 * Flushes standard output and turns a failed flush, or an error flag left by an earlier write,
 * into a false result and a single message on standard error.
 */
#include "cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavrin::cli {

bool flushStandardOutput() {
  static bool reported = false;
  // Cleared so that a value left by some unrelated call cannot end up in the message.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
  const int error = errno;
  if (!reported) {
    reported = true;
    std::fprintf(stderr, "tavrin: cannot write to standard output%s%s\n", error ? ": " : "",
                 error ? std::strerror(error) : "");
  }
  return false;
}

}  // namespace tavrin::cli
