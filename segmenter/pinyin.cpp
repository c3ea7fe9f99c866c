#include "segmenter/pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <new>

#include "tavrin/errors.h"

namespace tavrin {

namespace {

// More words than a document of any size repeats; beyond them the cache starts again, so that a
// stream of ever new words does not grow it without end.
constexpr std::size_t kMostSpelt = 1 << 16;

// Building the transliterator from ICU's rules takes about 0.1 s, a clone of it microseconds: the
// process builds one, which no thread uses, and each thread works with its own clone (a
// transliterator may not be used by two threads at once).
std::unique_ptr<icu::Transliterator> makeTransliterator() {
  static const std::unique_ptr<icu::Transliterator> prototype = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !made) {
      throw Error(std::string("pinyin: ICU has no Han-Latin transliterator (") +
                  u_errorName(status) + "); install ICU's full data (libicu)");
    }
    return made;
  }();
  // ICU promises nothing of a transliterator used by two threads, clone() included.
  static std::mutex cloning;
  const std::lock_guard lock(cloning);
  std::unique_ptr<icu::Transliterator> clone(prototype->clone());
  if (!clone) throw std::bad_alloc();
  return clone;
}

// Splits ICU's "zhong guo" into the full spelling and the initials; both stay empty when anything
// but ASCII letters and spaces came back (a character ICU has no reading for).
void splitSyllables(std::string_view latin, PinyinSpeller::Spelling& out) {
  bool syllableStart = true;
  for (char c : latin) {
    if (c == ' ') {
      syllableStart = true;
      continue;
    }
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      out.full.clear();
      out.initials.clear();
      return;
    }
    const char lower = static_cast<char>(c | 0x20);
    out.full += lower;
    if (syllableStart) out.initials += lower;
    syllableStart = false;
  }
}

}  // namespace

const PinyinSpeller::Spelling& PinyinSpeller::spell(std::string_view word) {
  if (auto found = spelt_.find(word); found != spelt_.end()) return found->second;
  static thread_local std::unique_ptr<icu::Transliterator> transliterator = makeTransliterator();
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
  transliterator->transliterate(text);
  std::string latin;
  text.toUTF8String(latin);
  Spelling spelling;
  splitSyllables(latin, spelling);
  if (spelt_.size() >= kMostSpelt) spelt_.clear();
  return spelt_.emplace(std::string(word), std::move(spelling)).first->second;
}

PinyinSpeller& threadPinyin() {
  static thread_local PinyinSpeller speller;
  return speller;
}

}  // namespace tavrin
