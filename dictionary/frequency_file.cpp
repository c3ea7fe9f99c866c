/*
 * Moves the table's frequency array to and from freq.dat as raw memory behind a fixed header.
 * Loading checks the header step by step before it sizes the array, and separates a file of
 * another build, which is reported by return value, from a damaged one, which throws. Writing goes
 * through a pending file that takes the final name only once it is complete and synced, so a
 * failure before the rename leaves the old file in place.
 */
#include "dictionary/frequency_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dictionary/derived_files.h"
#include "dictionary/regular_file.h"
#include "tavrin/errors.h"

namespace tavrin {

// Header and array are copied without byte swapping, so the host's order must be the file's.
static_assert(std::endian::native == std::endian::little, "freq.dat is little-endian");

namespace {

namespace fs = std::filesystem;

constexpr char kMark[4] = {'T', 'V', 'F', 'Q'};

// The four 4-byte fields end at offset 16, which is 8-byte aligned, so total follows without
// padding.
struct Header {
  char mark[4];
  uint32_t version;
  uint32_t count;
  uint32_t reserved;
  uint64_t total;
  unsigned char stamp[kPairStampSize];
};
static_assert(sizeof(Header) == kFrequencyHeaderSize);

[[noreturn]] void failDamaged(const fs::path& file, const std::string& fault) {
  throw DictionaryError(file.string() + ": " + fault +
                        "; rebuild the folder with 'tavrin build-dic', or remove freq.dat to cut "
                        "tokens by longest match");
}

}  // namespace

FrequencyLoad loadFrequencyFile(DictionaryTable& table, const fs::path& dicDir,
                                const PairStamp& pairStamp) {
  // Emptied before the first check, so that kMissing, kOtherBuild and the errors thrown below
  // leave no frequencies of an earlier load.
  table.frequencies.clear();
  table.frequencyTotal = 0;
  const fs::path file = dicDir / "freq.dat";
  std::error_code ec;
  // The link itself is examined, not its target: a dangling link is not taken for a missing file
  // and goes on to the open.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) {
    return FrequencyLoad::kMissing;
  }
  OpenedFile opened = openRegularFile(file, "a frequency file");
  Header header{};
  if (opened.size < kFrequencyHeaderSize ||
      !readExactly(opened.fd.get(), &header, sizeof header, file)) {
    failDamaged(file, std::to_string(opened.size) + " bytes, shorter than its " +
                          std::to_string(kFrequencyHeaderSize) + "-byte header");
  }
  if (std::memcmp(header.mark, kMark, sizeof kMark) != 0) {
    failDamaged(file, "does not open with the mark TVFQ of a frequency file");
  }
  if (header.version != kFrequencyFileVersion) {
    failDamaged(file, "version " + std::to_string(header.version) + ", where this tavrin reads " +
                          std::to_string(kFrequencyFileVersion));
  }
  PairStamp stamp;
  std::memcpy(stamp.bytes.data(), header.stamp, kPairStampSize);
  // Must precede the count check: a file of another build may well hold a different count, and
  // that is no damage. A pair without a stamp skips this test and relies on the count and size
  // checks.
  if (pairStamp.present() && stamp != pairStamp) return FrequencyLoad::kOtherBuild;
  if (header.count != static_cast<uint32_t>(table.keyNodeCount)) {
    failDamaged(file, "holds " + std::to_string(header.count) + " frequencies for the " +
                          std::to_string(table.keyNodeCount) + " words of key.dat");
  }
  // For 3 nodes this is 40 + 4 * 3 = 52 bytes; a longer file is refused as well as a shorter one.
  const std::size_t expected = kFrequencyHeaderSize + std::size_t{4} * header.count;
  if (opened.size != expected) {
    failDamaged(file, std::to_string(opened.size) + " bytes, where a header and " +
                          std::to_string(header.count) + " frequencies take " +
                          std::to_string(expected));
  }
  // Not zeroed first: the read writes every element but the unused first one. Room for every node
  // from the start, so that the words dic.txt adds to the chains never move the 1.4 MB array (a
  // copy into fresh pages for the first word added).
  table.frequencies.reserve(std::max<std::size_t>(std::size_t{header.count}, kKeyNodeCapacity) + 1);
  table.frequencies.resize(std::size_t{header.count} + 1);
  // Nodes are numbered from 1, so a node's number is its index and the file's data starts at
  // element 1.
  table.frequencies[0] = 0;
  if (!readExactly(opened.fd.get(), table.frequencies.data() + 1, std::size_t{4} * header.count,
                   file)) {
    table.frequencies.clear();
    failDamaged(file, "ends before its " + std::to_string(header.count) + " frequencies");
  }
  // Set only after the whole array has been read, so a failed read leaves the total at 0.
  table.frequencyTotal = header.total;
  return FrequencyLoad::kLoaded;
}

void writeFrequencyFile(const DictionaryTable& table, const fs::path& dicDir) {
  const auto count = static_cast<uint32_t>(table.keyNodeCount);
  const fs::path file = dicDir / "freq.dat";
  Header header{};
  std::memcpy(header.mark, kMark, sizeof kMark);
  header.version = kFrequencyFileVersion;
  header.count = count;
  header.total = table.frequencyTotal;
  // Computed from the table itself, so the table must still hold what the folder's images were
  // written from.
  const PairStamp stamp = makePairStamp(table);
  std::memcpy(header.stamp, stamp.bytes.data(), kPairStampSize);

  // A fresh temporary beside it (never a file or link that was there), renamed into place.
  removeStalePendingFiles(file);
  PendingFile pending = createPendingFile(file);
  // Takes the error by value, since unlink may change errno before the message is built.
  const auto fail = [&](int error) {
    ::unlink(pending.path.c_str());
    throw DictionaryError(file.string() + ": cannot write: " + std::strerror(error));
  };
  if (!writeWhole(pending.fd.get(), &header, sizeof header) ||
      !writeWhole(pending.fd.get(), table.frequencies.data() + 1, std::size_t{4} * count)) {
    // A short write can leave errno at 0, whose text would not describe a failure; it is reported
    // as a full disk.
    fail(errno == 0 ? ENOSPC : errno);
  }
  // Synced before the rename, so that the final name does not come to stand for data that has not
  // reached the disk.
  if (::fsync(pending.fd.get()) != 0) fail(errno);
  if (const int error = pending.fd.close(); error != 0) fail(error);
  if (std::rename(pending.path.c_str(), file.c_str()) != 0) fail(errno);
}

}  // namespace tavrin
