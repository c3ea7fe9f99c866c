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

namespace {

// Where a slice of text may end: just after a character that always separates runs (an ASCII
// space or line end, a full-width comma or full stop), so that tokenising the slices one by one
// gives the tokens of the whole text. The first such place at or after `from`, else the text's end.
std::size_t sliceEnd(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') return i + 1;
    // U+3002 。 and U+FF0C ，
    if (i + 3 <= text.size() &&
        (text.compare(i, 3, "\xE3\x80\x82") == 0 || text.compare(i, 3, "\xEF\xBC\x8C") == 0)) {
      return i + 3;
    }
  }
  return text.size();
}

// Each token of `text` to the sink, slice by slice, so that the sink's caller can act on a cancel
// between tokens however long the text, and the tokens of one slice only are held at a time.
bool forEachToken(tavrin::Segmenter& segmenter, std::string_view text,
                  const tavrin::TokenOptions& options, TavrinTokenSink sink, void* context) {
  constexpr std::size_t kSlice = 256 << 10;
  constexpr std::size_t kLargeDocument = 4 << 20;
  bool finished = true;
  uint32_t positions = 0;  // of the slices before
  for (std::size_t begin = 0; begin < text.size() && finished;) {
    std::size_t end = text.size() - begin <= kSlice ? text.size() : sliceEnd(text, begin + kSlice);
    const std::vector<tavrin::Token>& tokens =
        segmenter.tokenize(text.substr(begin, end - begin), options);
    for (const tavrin::Token& t : tokens) {
      TavrinToken token{t.text.data(), t.text.size(),          begin + t.start,
                        begin + t.end, positions + t.position, static_cast<int>(t.kind) + 1};
      if (!sink(context, &token)) {
        finished = false;
        break;
      }
    }
    if (!tokens.empty()) positions += tokens.back().position + 1;
    begin = end;
  }
  // A backend does not keep the scratch room of its largest document.
  if (text.size() > kLargeDocument) segmenter = tavrin::Segmenter(segmenter.dictionary());
  return finished;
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
    return forEachToken(*b.segmenter, std::string_view(text, length), options, sink, context) ? 1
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
