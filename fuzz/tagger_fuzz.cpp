// Fuzzes parts of speech and keywords through the public API: any bytes tagged with and without
// the model, cut into jieba.cut's words, and their keywords by both methods. What must hold for
// every input: nothing crashes or leaks; the words follow each other without gap or overlap and
// together are the input, byte for byte, with their code-point offsets counted alike; every tagged
// word has a tag and the words alone none; keywords come heaviest first, each a word of the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dictionary_path.h"
#include "tavrin/keywords.h"

namespace {

using namespace tavrin;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "tagger_fuzz: %s\n", what);
  std::abort();
}

void checkWords(std::string_view input, const std::vector<TaggedWord>& words, bool tagged) {
  std::size_t at = 0;
  std::size_t chars = 0;
  for (const TaggedWord& w : words) {
    if (w.start != at || w.end <= w.start || w.end > input.size()) fail("words leave a gap");
    if (w.word.data() != input.data() + w.start || w.word.size() != w.end - w.start) {
      fail("a word is not its span of the input");
    }
    if (w.charStart != chars || w.charEnd <= w.charStart) fail("character offsets do not follow");
    if (tagged == w.tag.empty()) fail("a tag where there should be none, or none where one is due");
    at = w.end;
    chars = w.charEnd;
  }
  if (at != input.size()) fail("the words do not cover the input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const Dictionary dictionary = Dictionary::load(fuzz::shippedDictionary());
  static Tagger tagger(dictionary);
  static KeywordExtractor keywords(dictionary);
  static std::vector<TaggedWord> words;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const bool hmm : {false, true}) {
    tagger.tag(input, words, hmm);
    checkWords(input, words, true);
    tagger.cut(input, words, hmm);
    checkWords(input, words, false);
  }
  for (const bool textRank : {false, true}) {
    const std::vector<Keyword> found =
        textRank ? keywords.textRank(input, {0, {}, false}) : keywords.tfidf(input, {0, {}, false});
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i > 0 && found[i].weight > found[i - 1].weight) fail("keywords out of order");
      if (input.find(found[i].word) == std::string_view::npos) fail("a keyword not in the text");
    }
  }
  return 0;
}
