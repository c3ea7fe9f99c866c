// The --dic and --user-dict options that every subcommand has, and loading the dictionary they name
// for a command: the folder, then each user word list on top, in the order given.
// A dictionary that cannot be loaded is reported on standard error in one line that names the file
// and the fault; the command then exits with status 2 and writes nothing on standard output.
//
// Ownership: the loaded table belongs to the command that asked for it; it is read-only afterwards,
// so the command's threads may share it. Thread safety: load on the main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tavrin/tavrin.h"

namespace CLI {
class App;
}

namespace tavrin::cli {

// The exit status of a command whose dictionary could not be loaded.
inline constexpr int kDictionaryExitStatus = 2;

// Adds --dic DIR and --user-dict FILE (repeatable) to the subcommand; `dir` stays empty when --dic
// is not given.
void addDictionaryOption(CLI::App& command, std::string& dir, std::vector<std::string>& userDicts);

// Loads the dictionary from `dir`, or from the default folder (beside the executable, else the
// installed one) when `dir` is empty, and adds the words of each user word list
// (Dictionary::withWordList). Prints the loader's warnings on standard error. On failure (of the
// folder or of any list) prints the error and returns nothing.
std::optional<Dictionary> loadCommandDictionary(const std::string& dir,
                                                const std::vector<std::string>& userDicts);

}  // namespace tavrin::cli
