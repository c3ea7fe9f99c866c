// Pinyin of Han words, by ICU's Han-Latin transliterator with the tone marks taken off
// (Latin-ASCII): 中国 is "zhong guo", spelt here in full as "zhongguo" and by its syllables'
// first letters as "zg". ICU reads each character by itself, so a character of several readings
// always takes its most common one (银行 is "yinxing"), and ü is written u (绿 is "lu").
//
// Ownership: threadPinyin() gives the calling thread's own speller, which keeps its transliterator
// (a clone of one the process builds once: building one costs far more than many words) and what
// it spelt, so that a word is transliterated once per thread, never per token. Thread safety: each
// thread uses its own.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tavrin {

class PinyinSpeller {
 public:
  struct Spelling {
    std::string full;      // "zhongguo"; empty when some character has no reading
    std::string initials;  // "zg"
  };

  // The pinyin of `word` (UTF-8, Han characters only). The view stays valid until the next call.
  const Spelling& spell(std::string_view word);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, Spelling, Hash, std::equal_to<>> spelt_;
};

// The calling thread's speller.
PinyinSpeller& threadPinyin();

}  // namespace tavrin
