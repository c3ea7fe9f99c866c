// The `tavrin` command line: segment text, build and query dictionaries, index documents. Exit
// status 0 when all went well, 1 when some input could not be read or output not written, 2 for a
// dictionary that cannot be loaded or a command line that cannot be understood; lookup, whose 1
// means a word not found, gives 3 for output not written (kExitStatusSummary).
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/standard_output.h"

namespace {

constexpr int kUsageExitStatus = 2;

constexpr const char* kExitStatusSummary =
    "Exit status: 0 done; 1 an input could not be read (the others are still done), the output "
    "could not be written, or build-dic could not write the folder or fit every word; 2 the "
    "dictionary could not be loaded or the command line could not be understood. lookup gives 1 "
    "when a word is not found and 3 when the output could not be written. Each subcommand's "
    "--help gives its details.";

// The error, then the usage of the subcommand that was being read (or of tavrin itself).
std::string usageMessage(const CLI::App* app, const CLI::Error& e) {
  return std::string("tavrin: ") + e.what() + "\n\n" + app->help();
}

// The first word of the command line that is not an option (tavrin itself takes only flags), when
// it names no subcommand. CLI11 would answer it with "A subcommand is required", or print the main
// help for `WORD --help`, without naming it.
const char* unknownSubcommand(const CLI::App& app, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with('-')) continue;
    for (const CLI::App* command : app.get_subcommands({})) {
      if (command->check_name(std::string(arg))) return nullptr;
    }
    return argv[i];
  }
  return nullptr;
}

std::string subcommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* command : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  return names;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(
      "tavrin: a Chinese word segmenter for indexing text. It splits Chinese text with embedded "
      "English words and numbers into dictionary words and runs of one kind of character.",
      "tavrin");
  app.set_version_flag("-V,--version", "tavrin " TAVRIN_VERSION);
  app.require_subcommand(1);
  app.failure_message(usageMessage);
  app.footer(kExitStatusSummary);

  int exitStatus = 0;
  tavrin::cli::addSegmentCommand(app, exitStatus);
  tavrin::cli::addTokenizeCommand(app, exitStatus);
  tavrin::cli::addBuildDicCommand(app, exitStatus);
  tavrin::cli::addLookupCommand(app, exitStatus);
  tavrin::cli::addIndexCommand(app, exitStatus);
  tavrin::cli::addKeywordsCommand(app, exitStatus);

  if (const char* word = unknownSubcommand(app, argc, argv)) {
    std::fprintf(stderr, "tavrin: unknown subcommand '%s'; the subcommands are %s\n\n%s", word,
                 subcommandNames(app).c_str(), app.help().c_str());
    return kUsageExitStatus;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // Printed here rather than by app.exit() so that help that does not reach its file is a
    // failure like any other output, with its reason. help() gives the chosen subcommand's help.
    std::fputs(app.help().c_str(), stdout);
    return tavrin::cli::flushStandardOutput() ? 0 : 1;
  } catch (const CLI::CallForVersion& e) {
    std::printf("%s\n", e.what());
    return tavrin::cli::flushStandardOutput() ? 0 : 1;
  } catch (const CLI::ParseError& e) {
    // CLI11 gives every usage error a code of its own, which the conventional status 2 replaces.
    app.exit(e);
    return kUsageExitStatus;
  }
  // A subcommand that already found its output unwritten chose its status.
  if (!tavrin::cli::flushStandardOutput()) return exitStatus == 0 ? 1 : exitStatus;
  return exitStatus;
}
