#include "bridge.h"

#include <tavrin/tavrin.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Backend {
  std::string folder;  // what tavrin.dic named when the dictionary was loaded
  std::optional<tavrin::Dictionary> dictionary;
  std::optional<tavrin::Segmenter> segmenter;
  tavrin::Tokens tokens;  // of the last tavrin_bridge_tokenize()
  std::string error;
};

Backend& backend() {
  static Backend state;
  return state;
}

}  // namespace

extern "C" int tavrin_bridge_load(const char* folder, const char** error) {
  Backend& b = backend();
  try {
    // Called for every piece: the common case compares without allocating.
    std::string_view named = folder ? folder : "";
    if (b.segmenter && b.folder == named) return 0;
    std::string wanted(named);
    tavrin::Dictionary dictionary =
        wanted.empty() ? tavrin::Dictionary::loadDefault() : tavrin::Dictionary::load(wanted);
    b.tokens.clear();
    b.segmenter.reset();
    b.dictionary.emplace(std::move(dictionary));
    b.segmenter.emplace(*b.dictionary);
    b.folder = std::move(wanted);
    return 0;
  } catch (const std::exception& e) {
    try {
      b.error = e.what();
    } catch (...) {
      b.error.clear();
    }
    *error = b.error.empty() ? "tavrin: out of memory" : b.error.c_str();
    return -1;
  }
}

extern "C" long tavrin_bridge_tokenize(const char* text, size_t length, int index_mode,
                                       const char** error) {
  Backend& b = backend();
  if (!b.segmenter) {
    *error = "tavrin: no dictionary loaded";
    return -1;
  }
  try {
    tavrin::TokenOptions options;
    options.mode = index_mode ? tavrin::TokenMode::Index : tavrin::TokenMode::Query;
    b.segmenter->tokenize(std::string_view(text, length), options, b.tokens);
    return static_cast<long>(b.tokens.size());
  } catch (const std::exception& e) {
    b.tokens.clear();
    try {
      b.error = std::string("tavrin: ") + e.what();
    } catch (...) {
      b.error.clear();
    }
    *error = b.error.empty() ? "tavrin: out of memory" : b.error.c_str();
    return -1;
  }
}

extern "C" void tavrin_bridge_token(long i, TavrinToken* token) {
  const tavrin::Token& t = backend().tokens[static_cast<std::size_t>(i)];
  token->text = t.text.data();
  token->length = t.text.size();
  token->start = t.start;
  token->end = t.end;
  token->position = t.position;
  token->kind = static_cast<int>(t.kind) + 1;
}
