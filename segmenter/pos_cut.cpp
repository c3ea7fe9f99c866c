#include "segmenter/pos_cut.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "segmenter/word_masks.h"

namespace tavrin {

namespace {

bool isModelHan(char16_t c) {
  return c >= 0x4E00 && c <= 0x9FD5;
}
bool isAsciiDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool isAsciiAlnum(char16_t c) {
  return isAsciiDigit(c) || isAsciiLetter(c);
}

// Whether c belongs in a block: jieba's re_han_internal (parts of speech) or re_han_default (the
// words alone, which add % and -).
bool inBlock(char16_t c, bool tags) {
  if (isModelHan(c) || isAsciiAlnum(c)) return true;
  switch (c) {
    case u'+':
    case u'#':
    case u'&':
    case u'.':
    case u'_':
      return true;
    case u'%':
    case u'-':
      return !tags;
    default:
      return false;
  }
}

// Windows of the path's lookups: a window holds at most this many characters, and the words that
// start in its first kWindowStep characters lie wholly inside it.
constexpr std::size_t kWindow = kMaxMaskedRun;
constexpr std::size_t kWindowStep = kWindow - kMaxHashedPrefix + 1;

constexpr std::string_view kTagX = "x";
constexpr std::string_view kTagEng = "eng";
constexpr std::string_view kTagNumber = "m";

}  // namespace

void PosCutter::tag(std::u16string_view text, std::u16string_view folded, bool hmm,
                    std::vector<CutWord>& out) {
  cutText(text, folded, hmm, true, out);
}

void PosCutter::cut(std::u16string_view text, std::u16string_view folded, bool hmm,
                    std::vector<CutWord>& out) {
  cutText(text, folded, hmm, false, out);
}

void PosCutter::cutText(std::u16string_view text, std::u16string_view folded, bool hmm, bool tags,
                        std::vector<CutWord>& out) {
  out.clear();
  const std::size_t n = text.size();
  const std::string_view otherTag = tags ? kTagX : std::string_view();
  for (std::size_t i = 0; i < n;) {
    if (inBlock(text[i], tags)) {
      std::size_t j = i + 1;
      while (j < n && inBlock(text[j], tags)) ++j;
      block(text, folded, i, j, hmm, tags, out);
      i = j;
      continue;
    }
    // A character between blocks is a word by itself: CR LF is one, and so is a surrogate pair.
    std::size_t j = i + 1;
    if (j < n &&
        ((text[i] == u'\r' && text[j] == u'\n') ||
         (text[i] >= 0xD800 && text[i] < 0xDC00 && text[j] >= 0xDC00 && text[j] < 0xE000))) {
      ++j;
    }
    out.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(j), otherTag});
    i = j;
  }
}

void PosCutter::route(std::u16string_view text, std::u16string_view folded, std::size_t start,
                      std::size_t end) {
  const std::size_t n = end - start;
  if (masks_.size() < n + kWindow) {
    masks_.resize(n + kWindow);
    weights_.resize(n + kWindow);
    best_.resize(n + kWindow + 1);
    next_.resize(n + kWindow);
  }
  const DictionaryTable& table = *sources_.table;
  const bool byWeights = !table.weights.empty();
  const bool verify = sources_.tags != nullptr && sources_.tags->size() != 0;
  std::fill(masks_.begin(), masks_.begin() + static_cast<std::ptrdiff_t>(n), uint16_t{0});
  uint16_t windowMasks[kWindow];
  std::array<double, kMaxHashedPrefix + 1> windowWeights[kWindow];
  for (std::size_t s = 0; s < n; s += kWindowStep) {
    const std::size_t width = std::min(kWindow, n - s);
    const std::u16string_view window = folded.substr(start + s, width);
    std::memset(windowMasks, 0, sizeof windowMasks);
    if (byWeights) {
      pathWords(table, window, windowMasks,
                reinterpret_cast<double(*)[kMaxHashedPrefix + 1]>(windowWeights));
    } else {
      wordMasks(table, window, windowMasks);
    }
    const std::size_t kept = s + width >= n ? width : kWindowStep;
    for (std::size_t q = 0; q < kept; ++q) {
      uint16_t mask = windowMasks[q];
      if (verify) {
        // Only the words the lists hold: the table also answers for other texts of the same key.
        for (uint32_t bits = mask; bits != 0; bits &= bits - 1) {
          const auto length = static_cast<std::size_t>(__builtin_ctz(bits));
          uint32_t frequency = 0;
          if (!holds(text.substr(start + s + q, length), window.substr(q, length), &frequency)) {
            mask = static_cast<uint16_t>(mask & ~(1u << length));
          } else if (frequency != 0 && byWeights) {
            // The word as written weighs what the list gives it, where the table keeps the
            // frequency of another form with the same normal form.
            windowWeights[q][length] = table.weights.of(frequency);
          }
        }
      }
      masks_[s + q] = mask;
      weights_[s + q] = windowWeights[q];
    }
    if (s + width >= n) break;
  }
  if (!byWeights) {
    // Without frequencies: the longest word at each place, from the left.
    for (std::size_t i = 0; i < n;) {
      const uint32_t longer = masks_[i] & ~3u;
      const std::size_t length =
          longer == 0 ? 1 : 31 - static_cast<std::size_t>(__builtin_clz(longer));
      next_[i] = static_cast<uint32_t>(i + length);
      i += length;
    }
    return;
  }
  // As jieba's route: the largest sum of log probabilities from each place to the end, a single
  // character counting only when it is a word or no longer word starts there (with the weight of
  // frequency 1); of equal sums, the longer word.
  findLongWords(text, folded, start, end);
  std::size_t nextLong = longWords_.size();  // those at i are before it
  const double unknown = table.weights.unknown();
  best_[n] = 0;
  for (std::size_t i = n; i-- > 0;) {
    const uint32_t all = masks_[i];
    uint32_t longer = all & ~3u;
    std::size_t firstLong = nextLong;
    while (firstLong > 0 && longWords_[firstLong - 1].start == i) --firstLong;
    const double* weights = weights_[i].data();
    double best = (all & 2u) != 0                        ? weights[1] + best_[i + 1]
                  : longer == 0 && firstLong == nextLong ? unknown + best_[i + 1]
                                                         : -std::numeric_limits<double>::infinity();
    std::size_t bestEnd = i + 1;
    for (; longer != 0; longer &= longer - 1) {
      const auto length = static_cast<std::size_t>(__builtin_ctz(longer));
      const double w = weights[length] + best_[i + length];
      if (w >= best) {
        best = w;
        bestEnd = i + length;
      }
    }
    for (std::size_t k = firstLong; k < nextLong; ++k) {
      const double w = longWords_[k].weight + best_[i + longWords_[k].length];
      if (w >= best) {
        best = w;
        bestEnd = i + longWords_[k].length;
      }
    }
    nextLong = firstLong;
    best_[i] = best;
    next_[i] = static_cast<uint32_t>(bestEnd);
  }
}

void PosCutter::findLongWords(std::u16string_view text, std::u16string_view folded,
                              std::size_t start, std::size_t end) {
  longWords_.clear();
  const std::size_t n = end - start;
  const WordTags* lists[] = {sources_.tags, sources_.userTags};
  if (n < WordTags::kLongWord) return;
  const DictionaryTable& table = *sources_.table;
  for (std::size_t q = 0; q + WordTags::kLongWord <= n; ++q) {
    const char16_t first = folded[start + q];
    uint64_t lengths = 0;
    for (const WordTags* list : lists) {
      if (list != nullptr && list->startsLong(first)) {
        lengths |= list->longLengths(folded.substr(start + q, WordTags::kLongWord - 1));
      }
    }
    // Longest last, as the path's ties go to the longer word.
    for (; lengths != 0; lengths &= lengths - 1) {
      const auto length = static_cast<std::size_t>(__builtin_ctzll(lengths));
      if (q + length > n) break;
      const std::u16string_view word = folded.substr(start + q, length);
      uint32_t frequency = 0;
      if (!holds(text.substr(start + q, length), word, &frequency)) continue;
      const int32_t id = table.findNode(word, wordTag);
      if (id <= 0) continue;
      if (frequency == 0) frequency = table.frequencyOf(id);
      longWords_.push_back(
          {static_cast<uint32_t>(q), static_cast<uint32_t>(length), table.weights.of(frequency)});
    }
  }
}

void PosCutter::block(std::u16string_view text, std::u16string_view folded, std::size_t start,
                      std::size_t end, bool hmm, bool tags, std::vector<CutWord>& out) {
  route(text, folded, start, end);
  const std::size_t n = end - start;
  std::size_t pending = start;  // where the single characters not yet handed on start
  const auto push = [&](std::size_t s, std::size_t e, std::string_view tag) {
    out.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(e), tag});
  };
  for (std::size_t x = 0; x < n;) {
    const std::size_t y = next_[x];
    const std::size_t s = start + x;
    const std::size_t e = start + y;
    if (!hmm) {
      // Single letters and digits in a row are one word.
      if (y - x == 1 && isAsciiAlnum(text[s])) {
        x = y;
        continue;
      }
      if (pending < s) push(pending, s, tags ? kTagEng : std::string_view());
      push(s, e, tags ? tagOf(text.substr(s, e - s), folded.substr(s, e - s)) : std::string_view());
      pending = e;
    } else {
      if (y - x == 1) {
        x = y;
        continue;
      }
      flush(text, folded, pending, s, tags, out);
      push(s, e, tags ? tagOf(text.substr(s, e - s), folded.substr(s, e - s)) : std::string_view());
      pending = e;
    }
    x = y;
  }
  if (!hmm) {
    if (pending < end) push(pending, end, tags ? kTagEng : std::string_view());
  } else {
    flush(text, folded, pending, end, tags, out);
  }
}

void PosCutter::flush(std::u16string_view text, std::u16string_view folded, std::size_t start,
                      std::size_t end, bool tags, std::vector<CutWord>& out) {
  if (start == end) return;
  const auto single = [&](std::size_t c) {
    out.push_back({static_cast<uint32_t>(c), static_cast<uint32_t>(c + 1),
                   tags ? tagOf(text.substr(c, 1), folded.substr(c, 1)) : std::string_view()});
  };
  if (end - start == 1) {
    single(start);
  } else if (!isFrequentWord(text.substr(start, end - start), folded.substr(start, end - start))) {
    if (tags) {
      detailTagged(text, start, end, out);
    } else {
      detailWords(text, start, end, out);
    }
  } else {
    for (std::size_t c = start; c < end; ++c) single(c);
  }
}

void PosCutter::detailTagged(std::u16string_view text, std::size_t start, std::size_t end,
                             std::vector<CutWord>& out) {
  const auto push = [&](std::size_t s, std::size_t e, std::string_view tag) {
    out.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(e), tag});
  };
  for (std::size_t i = start; i < end;) {
    if (isModelHan(text[i])) {
      std::size_t j = i + 1;
      while (j < end && isModelHan(text[j])) ++j;
      if (sources_.posModel == nullptr) {
        for (std::size_t c = i; c < j; ++c)
          push(c, c + 1, tagOf(text.substr(c, 1), text.substr(c, 1)));
      } else {
        posWords_.clear();
        cutByPosModel(*sources_.posModel, text.substr(i, j - i), posScratch_, posWords_);
        for (const PosModelWord& w : posWords_) {
          push(i + w.start, i + w.end, sources_.posModel->tagOf(w.state));
        }
      }
      i = j;
      continue;
    }
    // Between Han characters: numbers ("m"), letters and digits ("eng"), as jieba's
    // ([\.0-9]+|[a-zA-Z0-9]+) takes them, and what lies between those ("x").
    std::size_t j = i;
    while (j < end && !isModelHan(text[j]) && !isAsciiAlnum(text[j]) && text[j] != u'.') ++j;
    if (j > i) {
      push(i, j, kTagX);
      i = j;
      continue;
    }
    if (isAsciiDigit(text[i]) || text[i] == u'.') {
      while (j < end && (isAsciiDigit(text[j]) || text[j] == u'.')) ++j;
      push(i, j, kTagNumber);
    } else {
      while (j < end && isAsciiAlnum(text[j])) ++j;
      push(i, j, kTagEng);
    }
    i = j;
  }
}

void PosCutter::detailWords(std::u16string_view text, std::size_t start, std::size_t end,
                            std::vector<CutWord>& out) {
  const auto push = [&](std::size_t s, std::size_t e) {
    out.push_back({static_cast<uint32_t>(s), static_cast<uint32_t>(e), std::string_view()});
  };
  for (std::size_t i = start; i < end;) {
    if (isModelHan(text[i])) {
      std::size_t j = i + 1;
      while (j < end && isModelHan(text[j])) ++j;
      // The model decodes at most kMaxRunLength characters at a time.
      for (std::size_t s = i; s < j; s += kMaxRunLength) {
        const std::size_t e = std::min(j, s + kMaxRunLength);
        if (sources_.charModel == nullptr || e - s == 1) {
          for (std::size_t c = s; c < e; ++c) push(c, c + 1);
          continue;
        }
        const std::size_t words =
            cutByCharModel(*sources_.charModel, text.substr(s, e - s), charScratch_, charEnds_);
        for (std::size_t w = 0; w < words; ++w) {
          push(s + (w == 0 ? 0 : charEnds_[w - 1]), s + charEnds_[w]);
        }
      }
      i = j;
      continue;
    }
    // jieba's ([a-zA-Z0-9]+(?:\.\d+)?%?) and what lies between its matches.
    std::size_t j = i;
    while (j < end && !isModelHan(text[j]) && !isAsciiAlnum(text[j])) ++j;
    if (j > i) {
      push(i, j);
      i = j;
      continue;
    }
    while (j < end && isAsciiAlnum(text[j])) ++j;
    if (j + 1 < end && text[j] == u'.' && isAsciiDigit(text[j + 1])) {
      j += 2;
      while (j < end && isAsciiDigit(text[j])) ++j;
    }
    if (j < end && text[j] == u'%') ++j;
    push(i, j);
    i = j;
  }
}

std::string_view PosCutter::tagOf(std::u16string_view written, std::u16string_view folded) const {
  // A user's word without a tag keeps the base list's.
  if (sources_.userTags != nullptr) {
    const int32_t t = sources_.userTags->find(written, folded);
    if (t > 0) return sources_.userTags->name(static_cast<uint16_t>(t));
  }
  if (sources_.tags != nullptr) {
    // The base list tags the word as written; its normal form's tag goes to a word only where
    // folding changed the text.
    const int32_t t = written == folded && sources_.tags->hasWritten()
                          ? sources_.tags->findWritten(written)
                          : sources_.tags->find(written, folded);
    if (t > 0) return sources_.tags->name(static_cast<uint16_t>(t));
  }
  return kTagX;
}

bool PosCutter::holds(std::u16string_view written, std::u16string_view folded,
                      uint32_t* frequency) const {
  if (frequency != nullptr) *frequency = 0;
  if (sources_.userTags != nullptr && sources_.userTags->holds(folded)) return true;
  if (sources_.tags == nullptr) return false;
  if (sources_.tags->holdsWritten(written)) {
    if (frequency != nullptr) *frequency = sources_.tags->writtenFrequency(written);
    return true;
  }
  return written != folded && sources_.tags->holds(folded);
}

bool PosCutter::isFrequentWord(std::u16string_view written, std::u16string_view folded) const {
  const DictionaryTable& table = *sources_.table;
  const int32_t id = table.findNode(folded, wordTag);
  if (id <= 0 || (table.hasFrequencies() && table.frequencyOf(id) == 0)) return false;
  return sources_.tags == nullptr || sources_.tags->size() == 0 || holds(written, folded);
}

}  // namespace tavrin
