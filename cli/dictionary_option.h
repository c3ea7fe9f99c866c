// The --dic option that every subcommand has, and loading the dictionary it names for a command.
// A dictionary that cannot be loaded is reported on standard error in one line that names the file
// and the fault; the command then exits with status 2 and writes nothing on standard output.
//
// Ownership: the loaded table belongs to the command that asked for it; it is read-only afterwards,
// so the command's threads may share it. Thread safety: load on the main thread.
#pragma once

#include <optional>
#include <string>

#include "tavrin/tavrin.h"

namespace CLI {
class App;
}

namespace tavrin::cli {

// The exit status of a command whose dictionary could not be loaded.
inline constexpr int kDictionaryExitStatus = 2;

// Adds --dic DIR to the subcommand; `dir` stays empty when the option is not given.
void addDictionaryOption(CLI::App& command, std::string& dir);

// Loads the dictionary from `dir`, or from the default folder (beside the executable, else the
// installed one) when `dir` is empty. Prints the loader's warnings on standard error. On failure
// prints the error and returns nothing.
std::optional<Dictionary> loadCommandDictionary(const std::string& dir);

}  // namespace tavrin::cli
