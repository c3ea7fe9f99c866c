#include "segmenter/word_cut.h"

#include <algorithm>
#include <array>

namespace tavrin {

namespace {

// What each ASCII character is to jieba's cut.
enum : uint8_t { kBlock = 1, kAlnum = 2, kSpace = 4 };

constexpr std::array<uint8_t, 128> asciiClasses() {
  std::array<uint8_t, 128> classes{};
  for (int c = 0; c < 128; ++c) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const bool symbol =
        c == '+' || c == '#' || c == '&' || c == '.' || c == '_' || c == '%' || c == '-';
    const bool space = (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    classes[c] = static_cast<uint8_t>((alnum || symbol ? kBlock : 0) | (alnum ? kAlnum : 0) |
                                      (space ? kSpace : 0));
  }
  return classes;
}
constexpr std::array<uint8_t, 128> kAsciiClasses = asciiClasses();

bool isAsciiAlnum(char16_t c) {
  return c < 128 && (kAsciiClasses[c] & kAlnum) != 0;
}

bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// A character of jieba's blocks: Han characters U+4E00..U+9FD5, ASCII letters and digits, + # & .
// _ % -.
bool inBlock(char16_t c) {
  return c < 128 ? (kAsciiClasses[c] & kBlock) != 0 : c >= 0x4E00 && c <= 0x9FD5;
}

// The Han characters of the character model's stretches (jieba's finalseg).
bool modelledHan(char16_t c) {
  return c >= 0x4E00 && c <= 0x9FD5;
}

// White space as Python's str.isspace() (and so the \s of jieba's patterns) judges it.
bool isWhiteSpace(char16_t c) {
  if (c < 128) return (kAsciiClasses[c] & kSpace) != 0;
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isLeadSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isTrailSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

}  // namespace

void WordCutter::cut(const DictionaryTable& dictionary, std::u16string_view text,
                     std::u16string_view folded, WordCutMode mode, bool characterModel,
                     std::vector<WordCutSpan>& out) {
  dictionary_ = &dictionary;
  text_ = text;
  folded_ = folded;
  model_ = characterModel ? dictionary.charModel.get() : nullptr;
  out_ = &out;
  out.clear();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    if (inBlock(text[i])) {
      std::size_t j = i + 1;
      bool letters = isAsciiAlnum(text[i]);
      while (j < n && inBlock(text[j])) letters &= isAsciiAlnum(text[j++]);
      shift_ = i;
      // A block of one character is that character whatever the dictionary says. A block of ASCII
      // letters and digits alone is one word: jieba's list has no word of those alone, and asking
      // the table about every stretch of English text would only find the texts that share a key
      // with a word ("ack" in "package").
      if (j - i == 1 || letters) {
        path_.withoutWords(j - i);
      } else {
        path_.lookUp(dictionary, folded.substr(i, j - i));
      }
      path_.route(dictionary, 0, j - i);
      if (mode == WordCutMode::All) {
        cutBlockAll(i, j);
      } else if (mode == WordCutMode::Default) {
        cutBlock(i, j);
      } else {
        const std::size_t first = out.size();
        cutBlock(i, j);
        // Only a word of three or more characters has shorter words to go before it.
        bool longer = false;
        for (std::size_t k = first; k < out.size(); ++k) longer |= out[k].end - out[k].start > 2;
        if (!longer) {
          i = j;
          continue;
        }
        blockWords_.assign(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
        out.resize(first);
        for (const WordCutSpan& w : blockWords_) {
          const std::size_t length = w.end - w.start;
          if (length > 2) {
            for (std::size_t k = w.start; k + 2 <= w.end; ++k) {
              if (isWord(k, k + 2)) add(k, k + 2);
            }
          }
          if (length > 3) {
            for (std::size_t k = w.start; k + 3 <= w.end; ++k) {
              if (isWord(k, k + 3)) add(k, k + 3);
            }
          }
          out.push_back(w);
        }
      }
      i = j;
      continue;
    }
    // Between blocks: "\r\n" and each white-space character by itself; every other character by
    // itself, or in all mode each stretch of them, with an empty word where such a stretch is
    // empty, as jieba gives the parts that splitting at white space leaves.
    std::size_t j = i + 1;
    while (j < n && !inBlock(text[j])) ++j;
    const bool all = mode == WordCutMode::All;
    std::size_t piece = i;
    for (std::size_t p = i; p < j;) {
      const std::size_t space = text[p] == u'\r' && p + 1 < j && text[p + 1] == u'\n' ? 2
                                : isWhiteSpace(text[p])                               ? 1
                                                                                      : 0;
      if (space != 0) {
        if (all) add(piece, p);
        add(p, p + space);
        p += space;
        piece = p;
        continue;
      }
      std::size_t q = p + 1;
      if (isLeadSurrogate(text[p]) && q < j && isTrailSurrogate(text[q])) ++q;
      if (!all) add(p, q);
      p = q;
    }
    if (all) add(piece, j);
    i = j;
  }
}

// jieba's cut of one block, with or without the character model (its HMM).
void WordCutter::cutBlock(std::size_t start, std::size_t end) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t singles = kNone;  // where the current stretch of single characters starts
  std::size_t x = start;
  if (model_ == nullptr) {
    // Single ASCII letters and digits in a row are one word.
    while (x < end) {
      const std::size_t y = stepEnd(x);
      if (y - x == 1 && isAsciiAlnum(text_[x])) {
        if (singles == kNone) singles = x;
        x = y;
        continue;
      }
      if (singles != kNone) {
        add(singles, x);
        singles = kNone;
      }
      add(x, y);
      x = y;
    }
    if (singles != kNone) add(singles, end);
    return;
  }
  while (x < end) {
    const std::size_t y = stepEnd(x);
    if (y - x == 1) {
      if (singles == kNone) singles = x;
    } else {
      if (singles != kNone) {
        flushSingles(singles, x);
        singles = kNone;
      }
      add(x, y);
    }
    x = y;
  }
  if (singles != kNone) flushSingles(singles, end);
}

// The path's single characters text[from, to) in a row: one stays itself; more that are a word
// together are given one by one; else the character model cuts them.
void WordCutter::flushSingles(std::size_t from, std::size_t to) {
  if (to - from == 1) {
    add(from, to);
  } else if (isWord(from, to)) {
    for (std::size_t k = from; k < to; ++k) add(k, k + 1);
  } else {
    cutUnknown(from, to);
  }
}

// jieba's finalseg over text[from, to): Han stretches by the model; in the rest, letters and
// digits with an optional decimal part and per cent sign as one word, and what lies between them
// as one word.
void WordCutter::cutUnknown(std::size_t from, std::size_t to) {
  std::size_t k = from;
  while (k < to) {
    std::size_t j = k;
    if (modelledHan(text_[k])) {
      while (j < to && modelledHan(text_[j])) ++j;
      // A stretch longer than the model's scratch (38 characters of single characters in a row)
      // is cut in parts of that length.
      for (std::size_t p = k; p < j; p += kMaxRunLength) {
        const std::size_t q = std::min(j, p + kMaxRunLength);
        const std::size_t words =
            cutByCharModel(*model_, folded_.substr(p, q - p), modelScratch_, modelEnds_);
        std::size_t start = p;
        for (std::size_t w = 0; w < words; ++w) {
          add(start, p + modelEnds_[w]);
          start = p + modelEnds_[w];
        }
      }
      k = j;
      continue;
    }
    while (j < to && !modelledHan(text_[j])) ++j;
    std::size_t other = k;  // where the text between letter-and-digit words starts
    for (std::size_t p = k; p < j;) {
      if (!isAsciiAlnum(text_[p])) {
        ++p;
        continue;
      }
      if (other < p) add(other, p);
      std::size_t q = p;
      while (q < j && isAsciiAlnum(text_[q])) ++q;
      if (q + 1 < j && text_[q] == u'.' && isAsciiDigit(text_[q + 1])) {
        q += 2;
        while (q < j && isAsciiDigit(text_[q])) ++q;
      }
      if (q < j && text_[q] == u'%') ++q;
      add(p, q);
      p = other = q;
    }
    if (other < j) add(other, j);
    k = j;
  }
}

// jieba's cut_all of one block: at each position every word that starts there (shorter first),
// or the character itself where none does and no earlier word reaches past it; ASCII letters and
// digits met that way in a row are one word.
void WordCutter::cutBlockAll(std::size_t start, std::size_t end) {
  uint32_t ends[kMaxHashedPrefix + 1];
  std::size_t reached = start;  // one past the end of the last word given
  bool latin = false;           // inside a stretch of letters and digits
  std::size_t latinStart = 0, latinEnd = 0;
  for (std::size_t k = start; k < end; ++k) {
    const std::size_t count = path_.stepsAt(k - shift_, end - shift_, ends);
    for (std::size_t e = 0; e < count; ++e) ends[e] += static_cast<uint32_t>(shift_);
    if (latin && !isAsciiAlnum(text_[k])) {
      latin = false;
      add(latinStart, latinEnd);
    }
    if (count == 1 && k >= reached) {
      if (isAsciiAlnum(text_[k])) {
        if (!latin) {
          latin = true;
          latinStart = k;
        }
        latinEnd = ends[0];
      }
      if (!latin) add(k, ends[0]);
      reached = ends[0];
    } else {
      for (std::size_t e = 0; e < count; ++e) {
        if (ends[e] > k + 1) {
          add(k, ends[e]);
          reached = ends[e];
        }
      }
    }
  }
  if (latin) add(latinStart, latinEnd);
}

}  // namespace tavrin
