/*
 * Stores a table's built fast lookup as one binary file and restores it from there. Both
 * directions share the header layout and one fixed array order, so a change to either must be made
 * in both. Writing flattens the filter, the packed keys and the value numbers of single
 * characters. Loading compares identity first, then the counts, then the array contents, and
 * computes the weights from the stored frequencies last. The result is built in a separate object
 * and attached to the table only at the end.
 */
#include "dictionary/lookup_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dictionary/cache_file.h"
#include "dictionary/derived_files.h"
#include "dictionary/prefix_hashes.h"
#include "dictionary/regular_file.h"
#include "tavrin/errors.h"

namespace tavrin {

static_assert(std::endian::native == std::endian::little, "lookup.dat is little-endian");

namespace {

namespace fs = std::filesystem;

constexpr char kMark[4] = {'T', 'V', 'L', 'K'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kNoNumber = 0xFFFFFFFF;  // a character that is no word
constexpr std::size_t kCharacterCount =
    static_cast<std::size_t>(CharacterWeights::kLast - CharacterWeights::kFirst) + 1;

// The order here is the order of the arrays in the file, and it also indexes kElementSize and the
// header's counts. A new array needs an entry in each, plus a read and a write at the same
// position.
enum Count : int {
  kFilterWords,
  kGroupStarts,
  kEntries,
  kNarrow,
  kWide,
  kValueFrequencies,
  kCharacterNumbers,
  kCounts
};
constexpr std::size_t kElementSize[kCounts] = {8, 4, 4, 2, 4, 4, 4};

// Written and read as raw bytes, so the fields must leave no padding: 4 + 4 + 16 + 8 + 4 + 4 bytes
// come to 40, and seven 8-byte counts make 96.
struct Header {
  char mark[4];
  uint32_t version;
  unsigned char stamp[kPairStampSize];
  uint64_t inputs;
  uint32_t filterBitsLog2;
  uint32_t groupBits;
  uint64_t counts[kCounts];
};
static_assert(sizeof(Header) == 96, "the header's layout is the file's");

// Whether every number is below `limit`.
template <typename T>
bool allBelow(const std::vector<T>& numbers, uint64_t limit) {
  // An empty array passes even with a limit of 0, which is the case of a lookup stored without
  // values.
  T highest = 0;
  for (const T n : numbers) highest = n > highest ? n : highest;
  return numbers.empty() || highest < limit;
}

}  // namespace

bool LookupImage::load(DictionaryTable& table, const fs::path& file,
                       const LookupIdentity& identity) {
  if (!identity.pair.present()) return false;
  // None, not a regular file, or one that another user may have made.
  std::optional<OpenedFile> opened = openStoredFile(file);
  if (!opened) return false;
  const int fd = opened->fd.get();
  Header header{};
  if (!readCacheBytes(fd, &header, sizeof header, file)) return false;
  if (std::memcmp(header.mark, kMark, sizeof kMark) != 0 || header.version != kVersion ||
      std::memcmp(header.stamp, identity.pair.bytes.data(), kPairStampSize) != 0 ||
      header.inputs != identity.inputs) {
    return false;
  }

  // The counts fit the file, and each other as the builds make them, before anything is read.
  const auto fileSize = static_cast<uint64_t>(opened->size);
  uint64_t expected = sizeof header;
  for (int c = 0; c < kCounts; ++c) {
    // Bounding the count first keeps the multiplication below from wrapping: a count of 2^61 with
    // 8-byte elements would otherwise come out as 0 bytes.
    if (header.counts[c] > fileSize) return false;
    // Five value frequencies take 20 bytes and are counted as 24, the padded length.
    expected += paddedSize(header.counts[c] * kElementSize[c]);
  }
  const uint64_t* counts = header.counts;
  const uint64_t values = counts[kValueFrequencies];
  const bool withWeights = !table.weights.empty() && table.hasFrequencies();
  // The filter has the size a build gives it for this table's words, the entries are at most
  // those words in groups padded to whole lanes, and the values at most the numbers a build gives
  // (the small frequencies and one for each word's), so that a file cannot make the load take more
  // memory than the table's own lookup needs.
  const std::size_t pairs = static_cast<std::size_t>(table.keyNodeCount) + table.extraWords.size();
  // groupBits is still unchecked here, and a shift by 64 or more would be undefined, hence the
  // clamp. The condition below refuses such a header anyway.
  const uint64_t groups =
      (uint64_t{kBucketCount} >> std::min(header.groupBits, PackedKeys::kMaxGroupBitsLog2)) + 1;
  // The order of the tests matters: filterBitsLog2 and groupBits are each confirmed before they
  // are used in a shift. With 21 filter bits the count must be 2^15 = 32768 words. Group starts
  // number one more than the groups, because the last one closes the final group.
  if (expected != fileSize || header.filterBitsLog2 != LookupFilter::bitsLog2For(pairs) ||
      counts[kFilterWords] != uint64_t{1} << (header.filterBitsLog2 - 6) ||
      header.groupBits > PackedKeys::kMaxGroupBitsLog2 ||
      counts[kGroupStarts] != (uint64_t{kBucketCount} >> header.groupBits) + 2 ||
      counts[kEntries] > pairs + (PackedKeys::kLane - 1) * groups || withWeights != (values > 0) ||
      values > WeightNumbers::kDirect + pairs) {
    return false;
  }
  if (values > 0) {
    // 0x10000 values still fit 16 bits, since the highest number is then 0xFFFF. PackedKeys::build
    // draws the same line, and the two must agree.
    const bool narrow = values <= 0x10000;
    if (counts[narrow ? kNarrow : kWide] != counts[kEntries] ||
        counts[narrow ? kWide : kNarrow] != 0 || counts[kCharacterNumbers] != kCharacterCount) {
      return false;
    }
  } else if (counts[kNarrow] != 0 || counts[kWide] != 0 || counts[kCharacterNumbers] != 0) {
    return false;
  }

  // Filled apart from the table, so that a failed read or check below leaves the table as it was.
  auto fast = std::make_shared<DictionaryTable::FastLookup>();
  LookupFilter& filter = fast->filter;
  PackedKeys& packed = fast->packed;
  std::vector<uint32_t> characterNumbers;
  if (!readPaddedArray(fd, filter.words_, counts[kFilterWords], file) ||
      !readPaddedArray(fd, packed.groupStart_, counts[kGroupStarts], file) ||
      !readPaddedArray(fd, packed.entries_, counts[kEntries], file) ||
      !readPaddedArray(fd, packed.narrow_, counts[kNarrow], file) ||
      !readPaddedArray(fd, packed.wide_, counts[kWide], file) ||
      !readPaddedArray(fd, fast->valueFrequencies, values, file) ||
      !readPaddedArray(fd, characterNumbers, counts[kCharacterNumbers], file)) {
    return false;
  }
  filter.bitsLog2_ = header.filterBitsLog2;
  packed.groupBits_ = header.groupBits;

  // Every group lies inside the entries in whole lanes, and every number names a value.
  const std::vector<uint32_t>& starts = packed.groupStart_;
  if (starts.front() != 0 || starts.back() != counts[kEntries]) return false;
  bool sound = true;
  for (std::size_t g = 1; g < starts.size(); ++g) {
    // Starts of 0, 8, 12 give one group of two lanes and one of a single lane. The SSE2 loops step
    // by a whole lane until they equal the end, so a start of 10 would make them step past it.
    sound &= starts[g] >= starts[g - 1] && starts[g] % PackedKeys::kLane == 0;
  }
  // Padding entries carry number 0, which passes whenever there are values.
  if (!sound || !allBelow(packed.narrow_, values) || !allBelow(packed.wide_, values)) return false;
  for (const uint32_t n : characterNumbers) {
    if (n != kNoNumber && n >= values) return false;
  }

  packed.values_.resize(values);
  for (std::size_t v = 0; v < values; ++v) {
    packed.values_[v] = table.weights.of(fast->valueFrequencies[v]);
  }
  if (values > 0) {
    std::vector<double>& weights = fast->characters.weights_;
    weights.resize(kCharacterCount);
    for (std::size_t c = 0; c < kCharacterCount; ++c) {
      // NaN marks a character that is no word. The other numbers were checked against the value
      // count above, so the index stays in range.
      weights[c] = characterNumbers[c] == kNoNumber ? std::numeric_limits<double>::quiet_NaN()
                                                    : packed.values_[characterNumbers[c]];
    }
  }
  table.fast_ = std::move(fast);
  table.before_.reset();
  return true;
}

bool LookupImage::write(const DictionaryTable& table, const fs::path& file,
                        const LookupIdentity& identity) {
  if (!identity.pair.present() || !table.fastLookupReady()) return false;
  const DictionaryTable::FastLookup& fast = *table.fast_;
  const PackedKeys& packed = fast.packed;

  // The value number of each single character that is a word, found as CharacterWeights finds
  // its weight: the first entry of its group that holds its pair.
  std::vector<uint32_t> characterNumbers;
  // Without values the array stays empty, and its count of 0 is what load expects then.
  if (packed.hasValues()) {
    characterNumbers.assign(kCharacterCount, kNoNumber);
    PrefixHashes h;
    for (uint32_t c = CharacterWeights::kFirst; c <= CharacterWeights::kLast; ++c) {
      const auto unit = static_cast<char16_t>(c);
      if (!CharacterWeights::keeps(unit)) continue;
      hashPrefixes(std::u16string_view(&unit, 1), wordTag, h);
      // Index 1 is the prefix of one code unit, here the whole text.
      const uint32_t group = h.bucket[1] >> packed.groupBits_;
      const uint32_t wanted = packed.pack(h.bucket[1], h.key[1]);
      for (uint32_t e = packed.groupStart_[group]; e != packed.groupStart_[group + 1]; ++e) {
        // Padding never equals a packed pair, so it needs no test of its own. Stopping at the
        // first match gives a pair held twice the same value as find().
        if (packed.entries_[e] == wanted) {
          characterNumbers[c - CharacterWeights::kFirst] =
              packed.wide_.empty() ? packed.narrow_[e] : packed.wide_[e];
          break;
        }
      }
    }
  }

  Header header{};
  std::memcpy(header.mark, kMark, sizeof kMark);
  header.version = kVersion;
  std::memcpy(header.stamp, identity.pair.bytes.data(), kPairStampSize);
  header.inputs = identity.inputs;
  header.filterBitsLog2 = fast.filter.bitsLog2_;
  header.groupBits = packed.groupBits_;
  header.counts[kFilterWords] = fast.filter.words_.size();
  header.counts[kGroupStarts] = packed.groupStart_.size();
  header.counts[kEntries] = packed.entries_.size();
  header.counts[kNarrow] = packed.narrow_.size();
  header.counts[kWide] = packed.wide_.size();
  header.counts[kValueFrequencies] = fast.valueFrequencies.size();
  header.counts[kCharacterNumbers] = characterNumbers.size();

  // The chain stops at the first write that fails and passes false to writeCacheFile.
  return writeCacheFile(file, [&](int fd) {
    return writeWhole(fd, &header, sizeof header) && writePaddedArray(fd, fast.filter.words_) &&
           writePaddedArray(fd, packed.groupStart_) && writePaddedArray(fd, packed.entries_) &&
           writePaddedArray(fd, packed.narrow_) && writePaddedArray(fd, packed.wide_) &&
           writePaddedArray(fd, fast.valueFrequencies) && writePaddedArray(fd, characterNumbers);
  });
}

}  // namespace tavrin
