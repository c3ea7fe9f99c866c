#include "cli/dictionary_option.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace tavrin::cli {

void addDictionaryOption(CLI::App& command, std::string& dir) {
  command
      .add_option("--dic", dir,
                  "Dictionary folder holding m.dat, key.dat and dic.txt (default: $TAVRIN_DIC, "
                  "else the dic folder beside the tavrin executable, else the installed one)")
      ->type_name("DIR");
}

std::optional<Dictionary> loadCommandDictionary(const std::string& dir) {
  try {
    Dictionary dictionary =
        dir.empty() ? Dictionary::loadDefault() : Dictionary::load(std::filesystem::path(dir));
    for (const std::string& warning : dictionary.warnings()) {
      std::fprintf(stderr, "tavrin: warning: %s\n", warning.c_str());
    }
    return dictionary;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin: cannot load the dictionary: %s\n", e.what());
    return std::nullopt;
  }
}

}  // namespace tavrin::cli
