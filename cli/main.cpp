// The `tavrin` command line: segment text, build and query dictionaries, index documents. Exit
// status 0 when all went well, 1 when some input could not be read or output not written, 2 for a
// dictionary that cannot be loaded or a command line that cannot be understood.
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/commands.h"

namespace {

constexpr int kUsageExitStatus = 2;

// The error, then the usage of the subcommand that was being read (or of tavrin itself).
std::string usageMessage(const CLI::App* app, const CLI::Error& e) {
  return std::string("tavrin: ") + e.what() + "\n\n" + app->help();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "tavrin: a Chinese word segmenter for indexing text. It splits Chinese text with embedded "
      "English words and numbers into dictionary words and runs of one kind of character.",
      "tavrin");
  app.set_version_flag("--version", "tavrin " TAVRIN_VERSION);
  app.require_subcommand(1);
  app.failure_message(usageMessage);

  int exitStatus = 0;
  tavrin::cli::addSegmentCommand(app, exitStatus);
  tavrin::cli::addTokenizeCommand(app, exitStatus);
  tavrin::cli::addBuildDicCommand(app, exitStatus);
  tavrin::cli::addLookupCommand(app, exitStatus);
  tavrin::cli::addIndexCommand(app, exitStatus);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version end the parse with an "error" of exit code 0; CLI11 gives every real
    // usage error a code of its own, which the conventional status 2 replaces.
    const int code = app.exit(e);
    return code == 0 ? 0 : kUsageExitStatus;
  }
  // Output that did not reach its file (a full disk, a closed pipe) is a failure, not a success.
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const int error = errno;
    std::fprintf(stderr, "tavrin: cannot write to standard output%s%s\n", error ? ": " : "",
                 error ? std::strerror(error) : "");
    return exitStatus == 0 ? 1 : exitStatus;
  }
  return exitStatus;
}
