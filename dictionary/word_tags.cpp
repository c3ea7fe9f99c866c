/*
 * Finds a word's tag, and the base list's frequency for it, by a 64-bit hash; the texts themselves
 * are not kept. WordTags holds one TextHashMap for words as written and one for normal forms, both
 * giving positions in names_, plus an index of the lengths of long words. Read the base list with
 * addTagList before adding the user's words: add() enters a word in written_ only when that map
 * already has entries, and a base list read later can replace the user's tags.
 */
#include "dictionary/word_tags.h"

#include <optional>

#include "dictionary/table.h"
#include "dictionary/word_list.h"
#include "tavrin/errors.h"
#include "text/codec.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

// The table size is a power of two, so the mask picks low bits of the shifted key: with 1,024
// slots, bits 20 to 29.
std::size_t slotOf(uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>(key >> 20) & mask;
}

}  // namespace

TextHashMap::TextHashMap() : keys_(1024, 0), tags_(1024, 0), frequencies_(1024, 0) {}

uint64_t TextHashMap::hashOf(std::u16string_view text) {
  // FNV-1a over the code units, then a finalising mix (that of SplitMix64) so that every bit of
  // the hash depends on every unit.
  uint64_t h = 0xCBF29CE484222325ull;
  for (const char16_t u : text) {
    h ^= static_cast<uint64_t>(u);
    h *= 0x100000001B3ull;
  }
  h ^= h >> 30;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 27;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  return h == 0 ? 1 : h;
}

// Probes forward, wrapping at the end. It stops because set() keeps at least half the slots empty;
// as nothing is removed, the first empty slot proves the hash absent.
std::size_t TextHashMap::slot(uint64_t hash) const {
  const std::size_t mask = keys_.size() - 1;
  std::size_t s = slotOf(hash, mask);
  while (keys_[s] != hash && keys_[s] != 0) s = (s + 1) & mask;
  return s;
}

void TextHashMap::set(uint64_t hash, uint16_t tag, bool replace, uint32_t frequency) {
  // Growing comes before the slot is found because it moves the entries. With 1,024 slots, 2 × 513
  // > 1,024 doubles the table before the 513th hash goes in.
  if (2 * (count_ + 1) > keys_.size()) grow();
  const std::size_t s = slot(hash);
  if (keys_[s] == hash && !replace) return;
  if (keys_[s] == 0) ++count_;
  keys_[s] = hash;
  tags_[s] = tag;
  frequencies_[s] = frequency;
}

int32_t TextHashMap::find(uint64_t hash) const {
  const std::size_t s = slot(hash);
  // The 16-bit tag widens to int32_t, so tag 65,535 cannot be mistaken for kAbsent.
  return keys_[s] == hash ? tags_[s] : kAbsent;
}

uint32_t TextHashMap::frequency(uint64_t hash) const {
  const std::size_t s = slot(hash);
  return keys_[s] == hash ? frequencies_[s] : 0;
}

// Each hash is placed anew, since the wider mask takes in one more bit. The keys are distinct, so
// slot() gives an empty slot for each.
void TextHashMap::grow() {
  TextHashMap bigger;
  bigger.keys_.assign(keys_.size() * 2, 0);
  bigger.tags_.assign(keys_.size() * 2, 0);
  bigger.frequencies_.assign(keys_.size() * 2, 0);
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == 0) continue;
    const std::size_t s = bigger.slot(keys_[i]);
    bigger.keys_[s] = keys_[i];
    bigger.tags_[s] = tags_[i];
    bigger.frequencies_[s] = frequencies_[i];
  }
  bigger.count_ = count_;
  *this = std::move(bigger);
}

WordTags::WordTags() : names_{std::string()} {}

uint16_t WordTags::numberOf(std::string_view tag) {
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == tag) return static_cast<uint16_t>(i);
  }
  // A new tag's number is the current size, so 65,535 is the last that fits; the empty name
  // already holds 0.
  if (names_.size() > UINT16_MAX) {
    throw DictionaryError("more than 65,535 different part-of-speech tags; tags are short names");
  }
  names_.emplace_back(tag);
  return static_cast<uint16_t>(names_.size() - 1);
}

void WordTags::add(std::u16string_view word, std::string_view tag) {
  std::u16string normalised(word);
  normaliseInPlace(normalised);
  const std::u16string_view trimmed = trimSpaces(normalised);
  if (trimmed.empty()) return;
  const uint16_t number = numberOf(tag);
  normalised_.set(TextHashMap::hashOf(trimmed), number, !tag.empty());
  addLong(trimmed);
  if (written_.size() != 0) {
    // A word of the user's beside the base list: a word as written too, and its tag over the
    // base list's, for the word as written and its normal form.
    written_.set(TextHashMap::hashOf(trimSpaces(word)), number, !tag.empty());
    written_.set(TextHashMap::hashOf(trimmed), number, !tag.empty());
  }
}

int32_t WordTags::find(std::u16string_view written, std::u16string_view folded) const {
  if (written_.size() != 0) {
    const int32_t t = written_.find(TextHashMap::hashOf(written));
    // An untagged entry gives 0, not kAbsent, so it ends the search without trying the normal
    // form.
    if (t != TextHashMap::kAbsent) return t;
  }
  return normalised_.find(TextHashMap::hashOf(folded));
}

void WordTags::addLong(std::u16string_view normalised) {
  // Lengths are kept as bits of a uint64_t, so 63 is the longest that fits.
  if (normalised.size() < kLongWord || normalised.size() > 63) return;
  if (longFirst_.empty()) longFirst_.assign(65536 / 64, 0);
  // One bit per code unit: U+4E2D is 20,013, so element 312, bit 45.
  longFirst_[normalised[0] >> 6] |= uint64_t{1} << (normalised[0] & 63);
  const uint64_t hash = TextHashMap::hashOf(normalised.substr(0, kLongWord - 1));
  int32_t at = longPrefixes_.find(hash);
  if (at == TextHashMap::kAbsent) {
    longLengths_.push_back(0);
    at = static_cast<int32_t>(longLengths_.size());
    longPrefixes_.set(hash, static_cast<uint16_t>(at));
  }
  // Words of 14 and 16 units with the same first 13 share one entry, with bits 14 and 16 set.
  longLengths_[static_cast<std::size_t>(at) - 1] |= uint64_t{1} << normalised.size();
}

uint64_t WordTags::longLengths(std::u16string_view folded) const {
  if (longLengths_.empty() || folded.size() < kLongWord - 1) return 0;
  const int32_t at = longPrefixes_.find(TextHashMap::hashOf(folded.substr(0, kLongWord - 1)));
  return at == TextHashMap::kAbsent ? 0 : longLengths_[static_cast<std::size_t>(at) - 1];
}

void WordTags::addTagList(std::string_view bytes, const std::filesystem::path& file) {
  // A word that normalising changes (a traditional form, capitals) shares its normal form with
  // another: the tag of the normal form's own line wins, whatever the order of the lines, and of
  // the others the first.
  std::vector<std::pair<uint64_t, uint16_t>> changed;
  std::u16string word;
  std::size_t at = 0;
  uint32_t lineNumber = 0;
  while (at < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // `word [frequency] [tag]`: a last field of digits is the frequency; else a last field after
    // one of digits, or after the word alone, is the tag.
    const auto isNumber = [](std::string_view f) {
      // Nine digits reach at most 999,999,999, so stoul stays in range and the cast to 32 bits
      // loses nothing.
      return !f.empty() && f.size() <= 9 &&
             f.find_first_not_of("0123456789") == std::string_view::npos;
    };
    std::string_view text = line;
    std::string_view tag;
    uint32_t frequency = 0;
    std::size_t space = text.rfind(' ');
    // "x 12 n" gives tag n, then frequency 12 and text x; "x y n" gives tag n and text "x y".
    // Requiring space > 0 keeps the text from becoming empty.
    if (space != std::string_view::npos && space > 0) {
      const std::string_view last = text.substr(space + 1);
      if (isNumber(last)) {
        frequency = static_cast<uint32_t>(std::stoul(std::string(last)));
        text = text.substr(0, space);
      } else {
        tag = last;
        text = text.substr(0, space);
        space = text.rfind(' ');
        if (space != std::string_view::npos && space > 0 && isNumber(text.substr(space + 1))) {
          frequency = static_cast<uint32_t>(std::stoul(std::string(text.substr(space + 1))));
          text = text.substr(0, space);
        }
      }
    }
    const std::optional<std::u16string> decoded = utf8ToUtf16Strict(text);
    if (!decoded) {
      throw DictionaryError(file.string() + ":" + std::to_string(lineNumber) +
                            ": not valid UTF-8; copy it again from the tavrin build's dic folder");
    }
    const uint16_t number = numberOf(tag);
    written_.set(TextHashMap::hashOf(*decoded), number, true, frequency);
    word = *decoded;
    normaliseInPlace(word);
    const std::u16string_view trimmed = trimSpaces(word);
    if (trimmed.empty()) continue;
    addLong(trimmed);
    if (word == *decoded) {
      normalised_.set(TextHashMap::hashOf(trimmed), number);
    } else {
      changed.emplace_back(TextHashMap::hashOf(trimmed), number);
    }
  }
  // Runs after the loop, when the normal forms with lines of their own are in place, so a changed
  // form fills only a gap. A traditional line tagged v and its simplified form tagged n give n in
  // either order.
  for (const auto& [hash, number] : changed) normalised_.set(hash, number, false);
}

void WordTags::addUserList(std::string_view bytes) {
  WordListCallbacks callbacks;
  callbacks.onLine = [&](uint32_t, std::u16string_view line) {
    const WordListEntry entry = parseWordListLine(line);
    if (entry.word.empty()) return;
    // The line's frequency is not kept here. Without a tag, add() gets "" and leaves an existing
    // tag alone.
    add(entry.word, utf16ToUtf8(entry.tag));
  };
  callbacks.onInvalidLine = [](uint32_t) {};
  readWordList(bytes, Encoding::Gbk, callbacks);
}

}  // namespace tavrin
