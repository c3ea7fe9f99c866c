/*
 * Keeps a loaded dictionary and its segmenter in one static state and lets C code load them and
 * stream tokens out. A load has to succeed before tokenising works. Standard exceptions are caught
 * at both entry points and become -1 with a message that is either held in the shared state or a
 * literal.
 */
#include "bridge.h"

#include <tavrin/tavrin.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Backend {
  std::string folder;  // what tavrin.dic named when the dictionary was loaded
  std::optional<tavrin::Dictionary> dictionary;
  std::optional<tavrin::Segmenter> segmenter;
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
    // The stored folder starts out empty, so an empty request would match before anything is
    // loaded; testing the segmenter as well makes the first call load.
    if (b.segmenter && b.folder == named) return 0;
    std::string wanted(named);
    tavrin::Dictionary dictionary =
        wanted.empty() ? tavrin::Dictionary::loadDefault() : tavrin::Dictionary::load(wanted);
    // The new dictionary is already loaded here, so a failed load has left the old pair in use.
    // The old segmenter goes before the dictionary it was built from is replaced.
    b.segmenter.reset();
    b.dictionary.emplace(std::move(dictionary));
    b.segmenter.emplace(*b.dictionary);
    b.folder = std::move(wanted);
    return 0;
  } catch (const std::exception& e) {
    // Copying the message may itself throw when memory is short; the cleared string then selects
    // the fixed text.
    try {
      b.error = e.what();
    } catch (...) {
      b.error.clear();
    }
    *error = b.error.empty() ? "tavrin: out of memory" : b.error.c_str();
    return -1;
  }
}

namespace {

struct SinkCall {
  TavrinTokenSink sink;
  void* context;
};

bool passToken(void* context, const tavrin::Token& t) {
  const SinkCall& call = *static_cast<const SinkCall*>(context);
  // Adding 1 makes a library kind of 0 come out as TAVRIN_TOKEN_WORD.
  TavrinToken token{t.text.data(), t.text.size(), t.start,
                    t.end,         t.position,    static_cast<int>(t.kind) + 1};
  return call.sink(call.context, &token);
}

}  // namespace

extern "C" int tavrin_bridge_tokenize(const char* text, size_t length, int index_mode,
                                      TavrinTokenSink sink, void* context, const char** error) {
  Backend& b = backend();
  if (!b.segmenter) {
    *error = "tavrin: no dictionary loaded";
    return -1;
  }
  try {
    tavrin::TokenOptions options;
    options.mode = index_mode ? tavrin::TokenMode::Index : tavrin::TokenMode::Query;
    // Streamed, in the library's slices: the sink's caller can act on a cancel between tokens.
    SinkCall call{sink, context};
    return b.segmenter->tokenize(std::string_view(text, length), options, tavrin::Encoding::Utf8,
                                 passToken, &call)
               ? 1
               : 0;
  } catch (const std::exception& e) {
    try {
      b.error = std::string("tavrin: ") + e.what();
    } catch (...) {
      b.error.clear();
    }
    *error = b.error.empty() ? "tavrin: out of memory" : b.error.c_str();
    return -1;
  }
}
