#include "cli/dictionary_option.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "dictionary/files.h"
#include "dictionary/paths.h"

namespace tavrin::cli {

void addDictionaryOption(CLI::App& command, std::string& dir) {
  command
      .add_option("--dic", dir,
                  "Dictionary folder holding m.dat, key.dat and dic.txt (default: the dic "
                  "folder beside the tavrin executable)")
      ->type_name("DIR");
}

std::unique_ptr<DictionaryTable> loadCommandDictionary(const std::string& dir) {
  try {
    auto table = std::make_unique<DictionaryTable>();
    const LoadReport report =
        loadDictionary(*table, dir.empty() ? defaultDicDir() : std::filesystem::path(dir));
    for (const std::string& warning : report.warnings) {
      std::fprintf(stderr, "tavrin: warning: %s\n", warning.c_str());
    }
    return table;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin: cannot load the dictionary: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace tavrin::cli
