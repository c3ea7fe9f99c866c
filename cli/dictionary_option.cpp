/*
 * Binds the two options to the caller's variables at registration, then, once parsing has filled
 * them, turns them into one Dictionary or a single error line.
 */
#include "cli/dictionary_option.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>

namespace tavrin::cli {

// CLI11 keeps references to both arguments and fills them while parsing, so they must outlive the
// parse.
void addDictionaryOption(CLI::App& command, std::string& dir, std::vector<std::string>& userDicts) {
  command
      .add_option("--dic", dir,
                  "Dictionary folder holding m.dat, key.dat and dic.txt (default: $TAVRIN_DIC, "
                  "else the dic folder beside the tavrin executable, else the installed one)")
      ->type_name("DIR");
  command
      .add_option("--user-dict", userDicts,
                  "A word list to add to the dictionary: one word a line, optionally followed by "
                  "its frequency and a tag (`word [frequency] [tag]`), UTF-8 or GBK; repeatable, "
                  "the later lists over the earlier ones")
      ->type_name("FILE")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->expected(1)
      ->allow_extra_args(false);  // one file each time, so that words after it stay words
}

std::optional<Dictionary> loadCommandDictionary(const std::string& dir,
                                                const std::vector<std::string>& userDicts) {
  try {
    Dictionary dictionary =
        dir.empty() ? Dictionary::loadDefault() : Dictionary::load(std::filesystem::path(dir));
    // Each warning once: the folder's, then each list's as it is added.
    std::size_t warned = 0;
    // Reads `dictionary` by reference, so it sees each reassignment below. `warned` carries over
    // between calls, which relies on earlier warnings staying in front: with two from the folder
    // and one more from a list, the second call prints only index 2.
    const auto warn = [&] {
      const std::vector<std::string>& warnings = dictionary.warnings();
      for (; warned < warnings.size(); ++warned) {
        std::fprintf(stderr, "tavrin: warning: %s\n", warnings[warned].c_str());
      }
    };
    warn();
    for (const std::string& list : userDicts) {
      // A list that throws discards the whole result, earlier lists included, though warnings
      // already printed stay printed.
      dictionary = dictionary.withWordList(std::filesystem::path(list));
      warn();
    }
    return dictionary;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tavrin: cannot load the dictionary: %s\n", e.what());
    return std::nullopt;
  }
}

}  // namespace tavrin::cli
