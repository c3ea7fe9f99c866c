#include "dictionary/word_tags.h"

#include "dictionary/word_list.h"
#include "tavrin/errors.h"
#include "text/codec.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

uint64_t packed(DictionaryTable::WordPair pair) {
  return (uint64_t{pair.bucket} << 32) | static_cast<uint32_t>(pair.key);
}

std::size_t slotOf(uint64_t key, std::size_t mask) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

}  // namespace

WordTags::WordTags() : names_{std::string()}, keys_(1024, 0), tags_(1024, 0) {}

uint16_t WordTags::numberOf(std::string_view tag) {
  for (std::size_t i = 1; i < names_.size(); ++i) {
    if (names_[i] == tag) return static_cast<uint16_t>(i);
  }
  if (names_.size() > UINT16_MAX) {
    throw DictionaryError("more than 65,535 different part-of-speech tags; tags are short names");
  }
  names_.emplace_back(tag);
  return static_cast<uint16_t>(names_.size() - 1);
}

void WordTags::set(DictionaryTable::WordPair pair, uint16_t tag) {
  if (2 * (count_ + 1) > keys_.size()) grow();
  const uint64_t key = packed(pair);
  const std::size_t mask = keys_.size() - 1;
  for (std::size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
    if (keys_[s] == key) {
      tags_[s] = tag;
      return;
    }
    if (keys_[s] == 0) {
      keys_[s] = key;
      tags_[s] = tag;
      ++count_;
      return;
    }
  }
}

void WordTags::set(std::u16string_view word, std::string_view tag) {
  std::u16string normalised(word);
  normaliseInPlace(normalised);
  const std::u16string_view trimmed = trimSpaces(normalised);
  if (trimmed.empty() || tag.empty()) return;
  set(DictionaryTable::pairOf(trimmed), numberOf(tag));
}

uint16_t WordTags::find(std::u16string_view folded) const {
  const std::u16string_view trimmed = trimSpaces(folded);
  if (trimmed.empty()) return kNone;
  return findPair(DictionaryTable::pairOf(trimmed));
}

uint16_t WordTags::findPair(DictionaryTable::WordPair pair) const {
  const uint64_t key = packed(pair);
  const std::size_t mask = keys_.size() - 1;
  for (std::size_t s = slotOf(key, mask);; s = (s + 1) & mask) {
    if (keys_[s] == key) return tags_[s];
    if (keys_[s] == 0) return kNone;
  }
}

void WordTags::grow() {
  std::vector<uint64_t> keys(keys_.size() * 2, 0);
  std::vector<uint16_t> tags(keys.size(), 0);
  const std::size_t mask = keys.size() - 1;
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] == 0) continue;
    std::size_t s = slotOf(keys_[i], mask);
    while (keys[s] != 0) s = (s + 1) & mask;
    keys[s] = keys_[i];
    tags[s] = tags_[i];
  }
  keys_ = std::move(keys);
  tags_ = std::move(tags);
}

void WordTags::addTagList(std::string_view bytes, const std::filesystem::path& file) {
  // A word that normalising changes (a traditional form, capitals) shares its key with its
  // normal form: the tag of the normal form's own line wins, whatever the order of the lines, and
  // of the others the first.
  std::vector<std::pair<DictionaryTable::WordPair, uint16_t>> folded;
  std::u16string word;
  std::size_t at = 0;
  uint32_t lineNumber = 0;
  const auto fail = [&](std::string_view what) {
    throw DictionaryError(
        file.string() + ":" + std::to_string(lineNumber) + ": " + std::string(what) +
        "; copy it again from the tavrin build's dic folder (data/word_tags.txt)");
  };
  while (at < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t space = line.rfind(' ');
    if (space == std::string_view::npos || space == 0 || space + 1 == line.size()) {
      fail("not `word tag`");
    }
    const std::optional<std::u16string> decoded = utf8ToUtf16Strict(line.substr(0, space));
    if (!decoded) fail("not valid UTF-8");
    word = *decoded;
    normaliseInPlace(word);
    const std::u16string_view trimmed = trimSpaces(word);
    if (trimmed.empty()) continue;
    const DictionaryTable::WordPair pair = DictionaryTable::pairOf(trimmed);
    const uint16_t tag = numberOf(line.substr(space + 1));
    if (word == *decoded) {
      set(pair, tag);
    } else {
      folded.emplace_back(pair, tag);
    }
  }
  for (const auto& [pair, tag] : folded) {
    if (findPair(pair) == kNone) set(pair, tag);
  }
}

void WordTags::addUserList(std::string_view bytes) {
  WordListCallbacks callbacks;
  callbacks.onLine = [&](uint32_t, std::u16string_view line) {
    const WordListEntry entry = parseWordListLine(line);
    if (entry.word.empty() || entry.tag.empty()) return;
    set(entry.word, utf16ToUtf8(entry.tag));
  };
  callbacks.onInvalidLine = [](uint32_t) {};
  readWordList(bytes, Encoding::Gbk, callbacks);
}

}  // namespace tavrin
