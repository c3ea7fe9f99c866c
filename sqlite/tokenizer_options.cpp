/*
 * Turns the tokenizer's argument list into a TokenizerOptions, throwing tavrin::Error on the first
 * argument it cannot accept, and builds from the parsed paths a key naming the set of lists they
 * select. Parsing stores paths as written and opens no file; they are made absolute only inside
 * the key, so the key depends on the working directory when a path is relative.
 */
#include "sqlite/tokenizer_options.h"

#include <tavrin/errors.h>

#include <filesystem>
#include <string_view>

namespace tavrin_sqlite {

namespace {

constexpr const char* kKeys = "the keys are dic, user, stopwords, pinyin and character_model";

// A path as a key part: absolute and normalised, so "dic" and "./dic/" load once.
std::string absolute(const std::string& path) {
  // Empty means no path was given, and must not turn into the working directory.
  if (path.empty()) return path;
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(path, error);
  if (error) return path;
  full = full.lexically_normal();
  // Normalising "/a/dic/" keeps the final slash, which leaves no filename; the parent is then
  // "/a/dic". The root "/" has no relative part and stays.
  if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
  return full.string();
}

}  // namespace

// NUL cannot occur in a path, so it separates the parts unambiguously, and "stop" keeps a
// stop-word file distinct from a user list. User lists count in the order given. Pinyin and
// character_model are left out.
std::string TokenizerOptions::listsKey() const {
  std::string key = absolute(dic);
  for (const std::string& list : user) key += '\0' + absolute(list);
  key += std::string(1, '\0') + "stop" + '\0' + absolute(stopWords);
  return key;
}

TokenizerOptions parseTokenizerOptions(const char* const* args, int count) {
  TokenizerOptions options;
  if (count == 0) return options;
  // A lone argument is a folder even if it spells a key, such as "pinyin".
  if (count == 1) {
    options.dic = args[0];
    return options;
  }
  if (count % 2 != 0) {
    throw tavrin::Error("tavrin tokenizer: options come as 'key value' pairs, got " +
                        std::to_string(count) + " arguments (the last, '" + args[count - 1] +
                        "', has no value); " + kKeys);
  }
  // Flags rather than values, so a repeated key is caught even when its first value was empty;
  // "user" has none because it may repeat.
  bool seenDic = false, seenStop = false, seenPinyin = false, seenModel = false;
  const auto once = [](bool& seen, std::string_view key) {
    if (seen)
      throw tavrin::Error("tavrin tokenizer: the option '" + std::string(key) +
                          "' is given twice; give it once");
    seen = true;
  };
  for (int i = 0; i < count; i += 2) {
    const std::string_view key = args[i];
    const std::string value = args[i + 1];
    if (key == "dic") {
      once(seenDic, key);
      options.dic = value;
    } else if (key == "user") {
      if (value.empty()) throw tavrin::Error("tavrin tokenizer: the option 'user' names no file");
      options.user.push_back(value);
    } else if (key == "stopwords") {
      once(seenStop, key);
      options.stopWords = value;
    } else if (key == "pinyin") {
      once(seenPinyin, key);
      if (value != "0" && value != "1") {
        throw tavrin::Error("tavrin tokenizer: the option 'pinyin' takes 0 or 1, not '" + value +
                            "'");
      }
      options.pinyin = value == "1";
    } else if (key == "character_model") {
      once(seenModel, key);
      if (value != "0" && value != "1") {
        throw tavrin::Error("tavrin tokenizer: the option 'character_model' takes 0 or 1, not '" +
                            value + "'");
      }
      options.characterModel = value == "1";
    } else {
      throw tavrin::Error("tavrin tokenizer: unknown option '" + std::string(key) + "'; " + kKeys);
    }
  }
  return options;
}

}  // namespace tavrin_sqlite
