// Fuzzes the text path through the public API: any bytes, as UTF-8 or GBK, segmented into classic
// items and tokenised in both modes, written in both output forms. What must hold for every input:
// nothing crashes or leaks; a reused segmenter gives what a fresh one gives; results held by the
// caller stay as they were through later calls, and copies and moves of them are equal; the
// streaming tokenizer gives the same tokens; token offsets lie inside the input, on character
// boundaries, and query pieces never overlap; the JSON output is one valid JSON value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dictionary_path.h"
#include "json_check.h"
#include "tavrin/output.h"
#include "tavrin/tavrin.h"

namespace {

using namespace tavrin;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "text_fuzz: %s\n", what);
  std::abort();
}

std::string describe(const Items& items, const Tokens& tokens) {
  std::string out;
  appendJsonItems(out, items);
  appendJsonTokens(out, tokens);
  return out;
}

// Whether byte i of a UTF-8 text may start a character (not a continuation byte).
bool utf8Start(std::string_view text, std::size_t i) {
  return (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const Dictionary dictionary = Dictionary::load(fuzz::shippedDictionary());
  static Segmenter reused(dictionary);
  // Result objects kept from one input to the next, as a caller reuses them.
  static Items reusedItems;
  static Tokens reusedTokens;
  if (size == 0) return 0;
  // The first byte chooses the encoding and the options; the rest is the document.
  const uint8_t control = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const Encoding encoding = (control & 1) ? Encoding::Gbk : Encoding::Utf8;
  // Stop words of one and two characters, common ones among them, so that pieces, stretches and
  // colocated words all meet some.
  static const auto stopWords = StopWords::fromWords({"的", "了", "中", "一", "人民", "a"});
  TokenOptions index{TokenMode::Index, (control & 2) != 0};
  index.characterModel = (control & 16) != 0;
  index.pinyin = (control & 4) != 0;
  index.stopWords = (control & 8) ? stopWords.get() : nullptr;
  TokenOptions query{TokenMode::Query, false};
  query.characterModel = index.characterModel;
  query.stopWords = index.stopWords;

  Segmenter fresh(dictionary);
  const Items items = fresh.segment(input, encoding);
  const Tokens tokens = fresh.tokenize(input, index, encoding);
  const std::string fromFresh = describe(items, tokens);
  reused.segment(input, reusedItems, encoding);
  reused.tokenize(input, index, reusedTokens, encoding);
  if (describe(reusedItems, reusedTokens) != fromFresh) {
    fail("a reused segmenter differs from a fresh one");
  }

  // Results belong to the caller: further calls leave them as they were, and copies and moves
  // of them are the same results.
  const Tokens queryTokens = fresh.tokenize(input, query, encoding);
  fresh.segment(input.substr(0, input.size() / 2), encoding);
  if (describe(items, tokens) != fromFresh) fail("a held result changed under a later call");
  Items movedItems = Items(items);
  Tokens movedTokens = Tokens(tokens);
  if (describe(movedItems, movedTokens) != fromFresh) fail("a moved result differs");

  // The streaming form gives the same tokens.
  std::string streamed;
  StreamedTokenOutput output(true);
  fresh.forEachToken(
      input, index,
      [&](const Token& t) {
        output.add(streamed, t);
        return true;
      },
      encoding);
  output.finish(streamed);
  std::string whole;
  appendJsonTokens(whole, tokens);
  if (streamed != whole) fail("streamed tokens differ from the tokens");

  for (const Token& t : tokens) {
    if (t.start >= t.end || t.end > input.size()) fail("token offsets outside the input");
    if (t.charStart >= t.charEnd || t.charEnd > input.size()) fail("bad code point offsets");
    // A token covers whole characters: its bytes start a character and are valid on their own
    // (a cut character would not be).
    const std::string_view source = input.substr(t.start, t.end - t.start);
    if ((encoding == Encoding::Utf8 && !utf8Start(input, t.start)) ||
        countInvalidSequences(source, encoding) != 0) {
      fail("token offsets not on character boundaries");
    }
    if (t.text.empty()) fail("an empty token");
  }
  std::size_t lastEnd = 0;
  for (const Token& t : queryTokens) {
    if (t.colocated || t.start < lastEnd) fail("query pieces overlap");
    lastEnd = t.end;
  }

  std::string json;
  appendJsonItems(json, items);
  if (!fuzz::JsonCheck::isOneValue(json)) fail("items JSON does not parse");
  if (!fuzz::JsonCheck::isOneValue(whole)) fail("tokens JSON does not parse");
  std::string plain;
  appendPlainItems(plain, items);
  appendPlainTokens(plain, queryTokens);
  return 0;
}
