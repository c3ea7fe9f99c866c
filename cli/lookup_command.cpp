// `tavrin lookup WORD...`: for each word, one line saying whether a word list of the loaded
// dictionary holds it (Dictionary::contains, which asks the word store).
// Exit status 0 when every word is held, 1 when some word is not, 2 when the dictionary cannot be
// loaded, 3 when the answers cannot be written, so that scripts can test a single word with
// `tavrin lookup WORD && ...` and still tell "not found" from a failure.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/dictionary_option.h"
#include "cli/standard_output.h"
#include "tavrin/tavrin.h"

namespace tavrin::cli {

namespace {

// Its own status: 1 already means that a word was not found.
constexpr int kWriteFailedExitStatus = 3;

struct LookupOptions {
  std::vector<std::string> words;
  std::string dic;
  std::vector<std::string> userDicts;  // --user-dict, in order
};

int runLookup(const LookupOptions& options) {
  const std::optional<Dictionary> dictionary =
      loadCommandDictionary(options.dic, options.userDicts);
  if (!dictionary) return kDictionaryExitStatus;
  // The word store is made at the first lookup; what that met (a damaged words.dat) is warned of
  // then, after the load's warnings.
  std::size_t warned = dictionary->warnings().size();
  bool allFound = true;
  for (const std::string& word : options.words) {
    const bool found = dictionary->contains(word);
    const std::vector<std::string>& warnings = dictionary->warnings();
    for (; warned < warnings.size(); ++warned) {
      std::fprintf(stderr, "tavrin: warning: %s\n", warnings[warned].c_str());
    }
    allFound = allFound && found;
    std::printf("%s\t%s\n", word.c_str(), found ? "found" : "not found");
  }
  if (!flushStandardOutput()) return kWriteFailedExitStatus;
  return allFound ? 0 : 1;
}

}  // namespace

void addLookupCommand(CLI::App& app, int& exitStatus) {
  auto options = std::make_shared<LookupOptions>();
  CLI::App* command =
      app.add_subcommand("lookup", "Tell for each word whether the dictionary holds it");
  command->footer(
      "Prints one line per word: \"WORD<TAB>found\" or \"WORD<TAB>not found\": found when a "
      "word list of the dictionary (words.txt, dic.txt, --user-dict) holds it. The word is "
      "looked up as tokens fold text: traditional characters simplified, lower-cased, full-width "
      "forms ASCII, spaces at both ends trimmed. Exit status 0 when every word is found, 1 when "
      "some word is "
      "not, 2 when the dictionary cannot be loaded or the command line cannot be understood, 3 "
      "when the output cannot be written.");
  command->add_option("WORD", options->words, "Words to look up (UTF-8)")->required();
  addDictionaryOption(*command, options->dic, options->userDicts);
  command->callback([options, &exitStatus] { exitStatus = runLookup(*options); });
}

}  // namespace tavrin::cli
