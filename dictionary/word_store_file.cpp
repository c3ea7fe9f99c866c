/*
 * Saves a word store as one flat file and loads it back without building the trie again. The
 * reader tests mark, identity, counts and exact length before it allocates an array, then passes
 * the arrays through WordTrie::fromArrays to WordStore::fromTrie. The writer emits the same header
 * and arrays in the same order, so a layout change has to be made on both sides, with a new
 * kVersion.
 */
#include "dictionary/word_store_file.h"

#include <unistd.h>

#include <bit>
#include <cstring>
#include <vector>

#include "dictionary/cache_file.h"
#include "dictionary/derived_files.h"
#include "dictionary/regular_file.h"
#include "tavrin/errors.h"

namespace tavrin {

// Header and arrays pass between memory and file as raw bytes, with no swapping.
static_assert(std::endian::native == std::endian::little, "words.dat is little-endian");
static_assert(sizeof(WordTrie::Cell) == 12, "a cell is three 32-bit fields in the file");

namespace {

namespace fs = std::filesystem;

constexpr char kMark[4] = {'T', 'V', 'W', 'S'};
constexpr uint32_t kVersion = 2;

struct Header {
  char mark[4];
  uint32_t version;
  unsigned char stamp[kPairStampSize];
  uint64_t inputs;
  uint64_t cells;
  uint64_t words;
  uint64_t total;
  uint64_t longestWord;
};
// 4 + 4 + 16 + 5 × 8 = 64 bytes, so no padding shifts a field from its offset.
static_assert(sizeof(Header) == 64, "the header's layout is the file's");

}  // namespace

WordStoreRead readWordStoreFile(const fs::path& file, const WordStoreIdentity& identity) {
  WordStoreRead result;
  std::optional<OpenedFile> opened = openStoredFile(file);
  if (!opened) return result;
  result.found = true;
  const auto damaged = [&](const std::string& what) {
    result.fault = file.string() + ": " + what;
    return result;
  };
  const int fd = opened->fd.get();
  const auto size = static_cast<uint64_t>(opened->size);
  Header header{};
  bool read = false;
  // A read that throws leaves read false and so becomes a fault in the result, not an exception.
  try {
    read = size >= sizeof header && readExactly(fd, &header, sizeof header, file);
  } catch (const DictionaryError&) {
  }
  if (!read) {
    return damaged(std::to_string(size) + " bytes, shorter than the " +
                   std::to_string(sizeof header) + "-byte header");
  }
  if (std::memcmp(header.mark, kMark, sizeof kMark) != 0) {
    return damaged("not a word store (no TVWS mark)");
  }
  // Tested before the counts, since another version may lay out the rest differently.
  if (header.version != kVersion ||
      std::memcmp(header.stamp, identity.pair.bytes.data(), kPairStampSize) != 0 ||
      header.inputs != identity.inputs) {
    result.otherFiles = true;
    return result;
  }
  // Dividing the size keeps a huge count from overflowing the products below: a 1,200-byte file
  // allows at most 100 cells. Zero is refused because the root is itself a cell.
  if (header.cells == 0 || header.cells > size / sizeof(WordTrie::Cell)) {
    return damaged("a count of " + std::to_string(header.cells) + " cells, which " +
                   std::to_string(size) + " bytes cannot hold");
  }
  if (header.words > size / sizeof(uint32_t)) {
    return damaged("a count of " + std::to_string(header.words) + " words, which " +
                   std::to_string(size) + " bytes cannot hold");
  }
  if (header.longestWord > header.cells) {
    return damaged("a longest word of " + std::to_string(header.longestWord) +
                   " code units, longer than any walk through " + std::to_string(header.cells) +
                   " cells");
  }
  // With 3 cells and 5 words: 64 + 131,072 + 40 (36 padded) + 24 (20 padded) = 131,200 bytes.
  const uint64_t expected = sizeof header + paddedSize(WordTrie::kCodeUnits * sizeof(uint16_t)) +
                            paddedSize(header.cells * sizeof(WordTrie::Cell)) +
                            paddedSize(header.words * sizeof(uint32_t));
  if (expected != size) {
    return damaged(std::to_string(size) + " bytes, where its counts make " +
                   std::to_string(expected));
  }
  std::vector<uint16_t> codes;
  std::vector<WordTrie::Cell> cells;
  std::vector<uint32_t> frequencies;
  if (!readPaddedArray(fd, codes, WordTrie::kCodeUnits, file) ||
      !readPaddedArray(fd, cells, header.cells, file) ||
      !readPaddedArray(fd, frequencies, header.words, file)) {
    return damaged("cannot be read to its end");
  }
  WordTrie trie;
  // The trie is filled only when no fault is found. Every word number in it is then below
  // header.words, the length of frequencies, so each can index that array.
  const std::string fault = WordTrie::fromArrays(std::move(cells), std::move(codes), header.words,
                                                 header.longestWord, trie);
  if (!fault.empty()) return damaged(fault);
  result.store = WordStore::fromTrie(std::move(trie), std::move(frequencies), header.total);
  return result;
}

bool writeWordStoreFile(const WordStore& store, const fs::path& file,
                        const WordStoreIdentity& identity) {
  // Only the base trie and base frequencies go into the file, so changes on top of them would be
  // lost.
  if (!store.plain()) return false;
  const WordTrie& trie = store.baseTrie();
  Header header{};
  std::memcpy(header.mark, kMark, sizeof kMark);
  header.version = kVersion;
  std::memcpy(header.stamp, identity.pair.bytes.data(), kPairStampSize);
  header.inputs = identity.inputs;
  header.cells = trie.cells().size();
  header.words = trie.wordCount();
  header.total = store.frequencyTotal();
  header.longestWord = trie.longestWord();
  return writeCacheFile(file, [&](int fd) {
    return writeWhole(fd, &header, sizeof header) && writePaddedArray(fd, trie.codes()) &&
           writePaddedArray(fd, trie.cells()) && writePaddedArray(fd, store.baseFrequencies());
  });
}

}  // namespace tavrin
