#include "segmenter/token_runs.h"

#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include "segmenter/classes.h"
#include "text/token_chars.h"
#include "text/token_maps.h"

namespace tavrin {

namespace {

// One character of the text: its entry (text/token_chars.h) and its length in code units.
struct Char {
  uint16_t entry = 0;
  uint8_t units = 1;
  TokenChar kind() const { return tokenCharKind(entry); }
};

// The character at i, which must be inside the text. A pair is asked of ICU (characters outside
// the Basic Multilingual Plane are rare); a lone surrogate is Other.
inline Char charAt(const uint16_t* map, std::u16string_view text, std::size_t i) {
  const char16_t c = text[i];
  if (U16_IS_LEAD(c) && i + 1 < text.size() && U16_IS_TRAIL(text[i + 1])) {
    return Char{tokenCharOf(U16_GET_SUPPLEMENTARY(c, text[i + 1])), 2};
  }
  return Char{map[c], 1};
}

// Whether a letter of `script` may join a run whose letters so far are of *runScript (0: none
// yet), which it then sets.
inline bool sameScript(uint8_t script, uint8_t& runScript) {
  if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) return true;
  if (runScript == 0) {
    runScript = script;
    return true;
  }
  return runScript == script;
}

// Whether c goes on a number run (cls CLASS_NUMBER) or a letter run (CLASS_LATIN); `previous` is
// the kind of the run's last character, `after` (when there is one) the character after c.
inline bool goesOn(uint8_t cls, const Char& c, TokenChar previous, char16_t unit, const Char* after,
                   uint8_t& runScript) {
  switch (c.kind()) {
    case TokenChar::Digit:
    case TokenChar::Numeral:
    case TokenChar::Mark:
      return true;
    case TokenChar::Letter:
      return sameScript(tokenCharScript(c.entry), runScript);
    default:
      return cls == CLASS_NUMBER && unit == u'.' && previous == TokenChar::Digit &&
             after != nullptr && after->kind() == TokenChar::Digit;
  }
}

}  // namespace

RunSpan nextTokenRunByProperties(std::u16string_view text, std::size_t from) {
  const uint16_t* const map = tokenCharMap();
  const std::size_t n = text.size();
  std::size_t i = from;
  Char first;
  uint8_t cls = CLASS_OTHER;
  for (; i < n; i += first.units) {
    // The common Han block and ASCII, most of any text, as the classic splitter judges them, and
    // the other separators in the Basic Multilingual Plane with one lookup. The map is not read
    // for the common Han block (128 KB, which a text of many characters does not keep in cache).
    const char16_t u = text[i];
    if (isHanUnit(u)) {
      first = Char{};
      cls = CLASS_HAN;
      break;
    }
    first = Char{map[u], 1};
    if (u < 0x80) {
      cls = isDigitUnit(u) ? CLASS_NUMBER : isLowerLatinUnit(u) ? CLASS_LATIN : CLASS_OTHER;
      if (cls == CLASS_OTHER) continue;
      break;
    }
    if (first.kind() == TokenChar::Other && !U16_IS_LEAD(u)) continue;
    first = charAt(map, text, i);
    switch (first.kind()) {
      case TokenChar::Han:
        cls = first.units == 1 ? CLASS_HAN : CLASS_WIDE_HAN;
        break;
      case TokenChar::Digit:
      case TokenChar::Numeral:
        cls = CLASS_NUMBER;
        break;
      case TokenChar::Letter:
        cls = CLASS_LATIN;
        break;
      default:
        continue;
    }
    break;
  }
  if (i >= n) return RunSpan{n, n, CLASS_OTHER};
  const std::size_t limit = n - i > kMaxRunLength ? i + kMaxRunLength : n;
  std::size_t j = i + first.units;
  if (cls == CLASS_HAN) {
    // The common case, kept to one lookup per character: Han of the Basic Multilingual Plane.
    while (j < limit && (isHanUnit(text[j]) || tokenCharKind(map[text[j]]) == TokenChar::Han)) ++j;
    return RunSpan{i, j, cls};
  }
  uint8_t runScript = 0;
  if (first.kind() == TokenChar::Letter) sameScript(tokenCharScript(first.entry), runScript);
  TokenChar previous = first.kind();
  while (j < limit) {
    const char16_t u = text[j];
    if (u < 0x80 && u != u'.' && cls != CLASS_WIDE_HAN) {
      // ASCII but the full stop, whose rule needs the characters around it: a digit goes on
      // either run, a letter when the run's letters so far are Latin or none.
      if (isDigitUnit(u)) {
        previous = TokenChar::Digit;
      } else if (isLowerLatinUnit(u) && (runScript == 0 || runScript == USCRIPT_LATIN)) {
        runScript = USCRIPT_LATIN;
        previous = TokenChar::Letter;
      } else {
        break;
      }
      ++j;
      continue;
    }
    const Char c = charAt(map, text, j);
    if (j + c.units > limit) break;
    bool joins = false;
    if (cls == CLASS_WIDE_HAN) {
      joins = c.kind() == TokenChar::Han && c.units == 2;
    } else {
      Char after;
      const bool hasAfter = j + c.units < n;
      if (hasAfter && text[j] == u'.') after = charAt(map, text, j + 1);
      joins = goesOn(cls, c, previous, text[j], hasAfter ? &after : nullptr, runScript);
    }
    if (!joins) break;
    previous = c.kind();
    j += c.units;
  }
  return RunSpan{i, j, cls};
}

}  // namespace tavrin
