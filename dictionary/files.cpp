#include "dictionary/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

#include "dictionary/char_model_file.h"
#include "dictionary/content_hash.h"
#include "dictionary/derived_files.h"
#include "dictionary/folder_word_store.h"
#include "dictionary/frequency_file.h"
#include "dictionary/lookup_file.h"
#include "dictionary/pair_stamp.h"
#include "dictionary/regular_file.h"
#include "dictionary/word_list.h"
#include "dictionary/word_list_pieces.h"
#include "text/codec.h"
#include "text/normalise.h"

namespace tavrin {

// The images are the tables' own memory, read and written without per-entry conversion.
static_assert(std::endian::native == std::endian::little,
              "m.dat and key.dat are little-endian byte images of the tables");
static_assert(sizeof(int32_t) * kBucketCount == kBucketFileSize);
static_assert(4 + 1 + sizeof(KeyNode) * kKeyNodeCapacity == kKeyFileSize);

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNodeBytes = sizeof(KeyNode) * kKeyNodeCapacity;
constexpr std::size_t kHeadBytes = sizeof(int32_t) * kBucketCount;

[[noreturn]] void failDamaged(const fs::path& file, const std::string& fault) {
  throw DictionaryError(file.string() + ": " + fault + "; rebuild it with 'tavrin build-dic'");
}

[[noreturn]] void failSystem(const fs::path& file, const char* action, int error) {
  throw DictionaryError(file.string() + ": " + action + ": " + std::strerror(error));
}

// Moves all bytes the vector describes with as few calls as the system allows (one for a regular
// file). Returns the bytes moved, which is less than asked only at the end of the file; -1 on
// error.
template <typename Call>
ssize_t transferAll(Call call, int fd, iovec* iov, int count) {
  ssize_t total = 0;
  while (count > 0) {
    const ssize_t n = call(fd, iov, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    total += n;
    auto left = static_cast<std::size_t>(n);
    while (count > 0 && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count > 0) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return total;
}

// Reads the file's first bytes into the vector entries, which end up owning them: nothing of the
// loaded table refers to the file afterwards. The last entry lies past the layout (the pair stamp).
// Fails when the file is missing, not a regular file, unreadable or shorter than `layoutSize`,
// which the leading vector entries add up to; longer files are fine, and what lies beyond the last
// entry is never read. Returns the bytes loaded (more than `layoutSize` when the file reaches into
// the last entry).
std::size_t loadImage(const fs::path& file, iovec* iov, int count, std::size_t layoutSize,
                      const char* layoutName) {
  auto [fd, size] = openRegularFile(file, "a dictionary image");
  if (size < layoutSize) {
    failDamaged(file, std::to_string(size) + " bytes, shorter than the " +
                          std::to_string(layoutSize) + " bytes of " + layoutName);
  }
  const ssize_t n = transferAll(::readv, fd.get(), iov, count);
  if (n < 0) failSystem(file, "cannot read", errno);
  if (static_cast<std::size_t>(n) < layoutSize) {
    // Shortened since it was opened.
    failDamaged(file, "ends after " + std::to_string(n) + " bytes, short of the " +
                          std::to_string(layoutSize) + " bytes of " + layoutName);
  }
  return static_cast<std::size_t>(n);
}

// Reads m.dat (or the file given in its place) into the heads and returns the stamp behind them.
PairStamp readHeads(DictionaryTable& table, const fs::path& file) {
  PairStamp stamp;
  iovec heads[] = {{table.bucketHeads.data() + 1, kHeadBytes},
                   {stamp.bytes.data(), kPairStampSize}};
  const std::size_t n = loadImage(file, heads, 2, kBucketFileSize, "a bucket table");
  return n == kBucketFileSize + kPairStampSize && stamp.present() ? stamp : PairStamp{};
}

// Where a build keeps an image until it publishes it.
fs::path pendingName(const fs::path& file) {
  fs::path pending = file;
  pending += ".tmp";
  return pending;
}

// Checks what hmx and hm rely on: the count lies within the node table, every head and link names a
// node in use, and each node lies on one chain only (which also rules out cycles), so every walk
// ends; and that the chains reach every node in use, so that no word is silently lost (a zeroed
// m.dat beside a valid key.dat has sound, empty chains).
//
// A table that hm built links each node only to a later one. Then every walk ends (each step goes
// to a later node) and stays inside the nodes in use exactly when every head and link lies within
// the count: what a lookup needs, checked exactly. That each node in use lies on exactly one chain
// (none lost, none shared) is then checked through a sum over all heads and links of a mixing
// function of the node each names, which equals the sum over the nodes 1..count when every node is
// named once; damage that happens to give the same sum while naming a node twice is left to chance
// (the mix is not linear, so moving names about does not keep the sum), and could at worst keep a
// word off the chains or on two of them, never make a walk run on. The sums take four heads or
// nodes at a time, where marking each node cost some 20 million instructions and a chain of
// dependent stores, a millisecond or two of every load. A table that does not pass is walked
// chain by chain (walkChains), which tells what is wrong, or accepts links that point back.
constexpr uint32_t kNameMultiplier = 0x9E3779B1;
uint64_t nameMix(uint32_t node) {
  const uint64_t x = uint64_t{node} * kNameMultiplier;
  return x ^ (x >> 29);  // 0 for node 0, which names nothing
}

#if defined(__SSE2__)
// nameMix of the four 32-bit lanes, summed into the two 64-bit lanes of `sum`.
inline __m128i addNameMixes(__m128i sum, __m128i nodes) {
  const __m128i k = _mm_set1_epi32(static_cast<int32_t>(kNameMultiplier));
  __m128i even = _mm_mul_epu32(nodes, k);
  __m128i odd = _mm_mul_epu32(_mm_srli_epi64(nodes, 32), k);
  even = _mm_xor_si128(even, _mm_srli_epi64(even, 29));
  odd = _mm_xor_si128(odd, _mm_srli_epi64(odd, 29));
  return _mm_add_epi64(sum, _mm_add_epi64(even, odd));
}

uint64_t laneSum(__m128i v) {
  alignas(16) uint64_t lanes[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  return lanes[0] + lanes[1];
}
#endif

// A weighted sum of the 32-bit words of the heads and of the nodes in use, each word times an odd
// weight made from its place, so that any one word changed changes the sum: what tells a stored
// fast lookup that the images were rewritten in place under an old stamp.
constexpr uint32_t kPlaceMultiplier = 0x85EBCA77;
uint64_t placeWeight(uint32_t place) {
  return (place * kPlaceMultiplier) | 1u;
}

#if defined(__SSE2__)
// The four 32-bit lanes of `words` times those of `weights`, summed into the two 64-bit lanes.
inline __m128i addWeighted(__m128i sum, __m128i words, __m128i weights) {
  const __m128i even = _mm_mul_epu32(words, weights);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(words, 32), _mm_srli_epi64(weights, 32));
  return _mm_add_epi64(sum, _mm_add_epi64(even, odd));
}
#endif

// Also gives the images' checksum (the weighted sum above) whenever the count is in range.
bool forwardChainsSound(const DictionaryTable& table, uint64_t& checksum) {
  const int32_t count = table.keyNodeCount;
  if (count < 0 || count > kKeyNodeCapacity) return false;
  const auto lastNode = static_cast<uint32_t>(count);
  uint64_t named = 0;
  uint64_t expected = 0;
  uint32_t beyond = 0;
  checksum = 0;
  const int32_t* heads = table.bucketHeads.data();
  const KeyNode* nodes = table.keyNodes.data();
  int32_t b = 1;
  uint32_t n = 1;
#if defined(__SSE2__)
  {
    const __m128i zero = _mm_setzero_si128();
    const __m128i last = _mm_set1_epi32(count);
    __m128i over = zero;
    __m128i sum = zero;
    __m128i weighted = zero;
    // The places of the lanes times the multiplier, then made odd: heads by bucket, the nodes'
    // words by their number in the node array (node n holds words 2n and 2n + 1).
    const __m128i odd = _mm_set1_epi32(1);
    const auto times = [](uint32_t place) {
      return static_cast<int32_t>(place * kPlaceMultiplier);
    };
    __m128i place = _mm_setr_epi32(times(1), times(2), times(3), times(4));
    const __m128i fourPlaces = _mm_set1_epi32(times(4));
    for (; b + 4 <= kBucketCount + 1; b += 4) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heads + b));
      weighted = addWeighted(weighted, v, _mm_or_si128(place, odd));
      place = _mm_add_epi32(place, fourPlaces);
      v = _mm_and_si128(v, _mm_cmpgt_epi32(v, zero));
      over = _mm_or_si128(over, _mm_cmpgt_epi32(v, last));
      sum = addNameMixes(sum, v);
    }
    // Four nodes are two vectors of (key, next); their links, and the nodes they belong to.
    __m128i at = _mm_setr_epi32(1, 2, 3, 4);
    const __m128i four = _mm_set1_epi32(4);
    __m128i own = zero;
    __m128i word = _mm_setr_epi32(times(2), times(3), times(4), times(5));
    const __m128i fourWords = _mm_set1_epi32(times(4));
    for (; n + 4 <= lastNode + 1; n += 4) {
      const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nodes + n));
      const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(nodes + n + 2));
      weighted = addWeighted(weighted, first, _mm_or_si128(word, odd));
      word = _mm_add_epi32(word, fourWords);
      weighted = addWeighted(weighted, second, _mm_or_si128(word, odd));
      word = _mm_add_epi32(word, fourWords);
      const __m128 lo = _mm_castsi128_ps(first);
      const __m128 hi = _mm_castsi128_ps(second);
      __m128i next = _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
      const __m128i linked = _mm_cmpgt_epi32(next, zero);
      next = _mm_and_si128(next, linked);
      over = _mm_or_si128(over, _mm_cmpgt_epi32(next, last));
      over = _mm_or_si128(over, _mm_andnot_si128(_mm_cmpgt_epi32(next, at), linked));
      sum = addNameMixes(sum, next);
      own = addNameMixes(own, at);
      at = _mm_add_epi32(at, four);
    }
    beyond |= static_cast<uint32_t>(_mm_movemask_epi8(over));
    named += laneSum(sum);
    expected += laneSum(own);
    checksum += laneSum(weighted);
  }
#endif
  for (; b <= kBucketCount; ++b) {
    checksum += static_cast<uint32_t>(heads[b]) * placeWeight(static_cast<uint32_t>(b));
    const uint32_t node = heads[b] > 0 ? static_cast<uint32_t>(heads[b]) : 0;
    beyond |= node > lastNode;
    named += nameMix(node);
  }
  for (; n <= lastNode; ++n) {
    checksum += static_cast<uint32_t>(nodes[n].key) * placeWeight(2 * n) +
                static_cast<uint32_t>(nodes[n].next) * placeWeight(2 * n + 1);
    const int32_t link = nodes[n].next;
    const uint32_t next = link > 0 ? static_cast<uint32_t>(link) : 0;
    beyond |= next > lastNode || (next != 0 && next <= n);
    named += nameMix(next);
    expected += nameMix(n);
  }
  return beyond == 0 && named == expected;
}

// The full check of validateTable, chain by chain, with the reason for what is wrong.
void walkChains(const DictionaryTable& table, const fs::path& headsFile,
                const fs::path& nodesFile) {
  const int32_t count = table.keyNodeCount;
  if (count < 0 || count > kKeyNodeCapacity) {
    failDamaged(nodesFile, "the node count " + std::to_string(count) + " lies outside 0.." +
                               std::to_string(kKeyNodeCapacity));
  }
  const std::string inUse = std::to_string(count) + (count == 1 ? " node in use" : " nodes in use");
  std::vector<int32_t> chainOf(static_cast<std::size_t>(count) + 1, 0);  // bucket that reached it
  const int32_t* heads = table.bucketHeads.data();
  const KeyNode* nodes = table.keyNodes.data();
  int32_t reached = 0;
  for (int32_t b = 1; b <= kBucketCount; ++b) {
    int32_t node = heads[b];
    if (node <= 0) continue;
    if (node > count) {
      failDamaged(headsFile, "bucket " + std::to_string(b) + " starts at node " +
                                 std::to_string(node) + ", beyond the " + inUse);
    }
    if (chainOf[node] != 0) {
      failDamaged(headsFile, "bucket " + std::to_string(b) + " starts at node " +
                                 std::to_string(node) + ", which lies on the chain of bucket " +
                                 std::to_string(chainOf[node]));
    }
    for (;;) {
      chainOf[node] = b;
      ++reached;
      const int32_t next = nodes[node].next;
      if (next <= 0) break;
      if (next > count) {
        failDamaged(nodesFile, "node " + std::to_string(node) + " links to node " +
                                   std::to_string(next) + ", beyond the " + inUse);
      }
      if (chainOf[next] == b) {
        failDamaged(nodesFile, "node " + std::to_string(node) + " links back to node " +
                                   std::to_string(next) + ", so the chain of bucket " +
                                   std::to_string(b) + " never ends");
      }
      if (chainOf[next] != 0) {
        failDamaged(nodesFile, "node " + std::to_string(node) + " links to node " +
                                   std::to_string(next) + ", which lies on the chain of bucket " +
                                   std::to_string(chainOf[next]));
      }
      node = next;
    }
  }
  if (reached != count) {
    failDamaged(headsFile,
                "the chains reach " + std::to_string(reached) + " of the " + std::to_string(count) +
                    (count == 1 ? " node that " : " nodes that ") + nodesFile.filename().string() +
                    (count == 1 ? " says is in use" : " says are in use"));
  }
}

// Checks the table as forwardChainsSound and walkChains do; returns the images' checksum.
uint64_t validateTable(const DictionaryTable& table, const fs::path& headsFile,
                       const fs::path& nodesFile) {
  // The checksum is whole whenever the count is in range, which walkChains demands.
  uint64_t checksum = 0;
  if (!forwardChainsSound(table, checksum)) walkChains(table, headsFile, nodesFile);
  return checksum;
}

void checkTableShape(const DictionaryTable& table) {
  if (table.bucketHeads.size() != static_cast<std::size_t>(kBucketCount) + 1 ||
      table.keyNodes.size() != static_cast<std::size_t>(kKeyNodeCapacity) + 1) {
    throw std::invalid_argument("dictionary table arrays do not have their fixed sizes");
  }
}

void checkFolder(const fs::path& dicDir) {
  std::error_code ec;
  const fs::file_status status = fs::status(dicDir, ec);
  if (status.type() == fs::file_type::not_found) {
    throw DictionaryError(dicDir.string() + ": the dictionary folder does not exist");
  }
  if (ec) throw DictionaryError(dicDir.string() + ": cannot open the folder: " + ec.message());
  if (status.type() != fs::file_type::directory) {
    throw DictionaryError(dicDir.string() + ": not a folder; the dictionary is a folder holding " +
                          "m.dat, key.dat and dic.txt");
  }
}

uint32_t clampFrequency(uint64_t frequency) {
  return static_cast<uint32_t>(std::min<uint64_t>(frequency, UINT32_MAX));
}

// Inserts dic.txt and hashes its bytes into `inputs` (a folder without one hashes as no bytes
// after a mark of its own).
void insertWordList(DictionaryTable& table, const fs::path& listFile, LoadReport& report,
                    uint64_t& inputs) {
  std::error_code ec;
  if (fs::status(listFile, ec).type() == fs::file_type::not_found) {
    inputs = contentHash("no dic.txt", 10, inputs);
    report.listFound = false;
    report.warnings.push_back(listFile.string() +
                              ": not found; only the base dictionary's words are loaded");
    return;
  }
  const std::string bytes = readFileBytes(listFile);
  inputs = contentHash(bytes.data(), bytes.size(), inputs);
  std::vector<uint32_t> invalidLines;
  std::vector<uint32_t> malformedLines;
  std::vector<uint32_t> utf8Lines;
  // The words that find every node in use, added beside the chains together once the list is
  // read, where one at a time each cost a cache miss or two in the table beside the chains.
  std::vector<DictionaryTable::ListedPair> beside;
  const bool counted = table.hasFrequencies();
  // A line cut into its fields, its word normalised as text is before lookups (so that it
  // matches) and trimmed, then hashed; bucket 0 for a blank word.
  struct ListLine {
    DictionaryTable::WordPair pair{0, 0};
    std::optional<uint32_t> frequency;
    bool wellFormed = true;
  };
  const auto lineOf = [](std::u16string_view line, std::u16string& word) {
    const WordListEntry entry = parseWordListLine(line);
    ListLine out;
    out.wellFormed = entry.wellFormed;
    if (entry.frequency) out.frequency = clampFrequency(*entry.frequency);
    normaliseInto(entry.word, word);
    const std::u16string_view trimmed = trimSpaces(word);
    if (!trimmed.empty()) out.pair = DictionaryTable::pairOf(trimmed);
    return out;
  };
  // The lines in the list's order: into the chains while nodes are left, else gathered for later.
  const auto take = [&](uint32_t number, const ListLine& line) {
    if (!line.wellFormed) malformedLines.push_back(number);
    if (line.pair.bucket == 0) return;
    if (table.keyNodeCount >= kKeyNodeCapacity) {
      beside.push_back({line.pair, line.frequency});
      return;
    }
    const int32_t nodesBefore = table.keyNodeCount;
    table.insertPair(line.pair);
    if (table.keyNodeCount != nodesBefore) {
      ++report.listWordsAdded;
      if (counted) {
        const uint32_t frequency = line.frequency.value_or(kDefaultWordFrequency);
        table.frequencies.resize(static_cast<std::size_t>(table.keyNodeCount) + 1, 0);
        table.frequencies.back() = frequency;
        table.frequencyTotal += frequency;
      }
    } else if (counted && line.frequency) {
      // A word there already takes the frequency given, which is added to the total as well.
      if (const int32_t id = table.findPair(line.pair); id > 0) {
        if (id >= DictionaryTable::kFirstExtraId) {
          table.extraWords[static_cast<std::size_t>(id - DictionaryTable::kFirstExtraId)]
              .frequency = *line.frequency;
        } else {
          table.frequencies[static_cast<std::size_t>(id)] = *line.frequency;
        }
        table.frequencyTotal += *line.frequency;
      }
    }
  };
  // A long list that is valid UTF-8 is cut, normalised and hashed in pieces on several threads
  // (dictionary/word_list_pieces.h), then taken in order here; any other is read on this thread.
  Encoding encoding = Encoding::Utf8;
  bool inPieces = false;
  std::string_view body = bytes;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const std::vector<std::string_view> pieces = cutAtLineEnds(body, wordListPieceCount(body.size()));
  if (pieces.size() > 1) {
    // A cache line each: every line writes them.
    struct alignas(64) PieceLines {
      std::vector<ListLine> lines;
      std::u16string word;
    };
    std::vector<PieceLines> lines(pieces.size());
    const std::vector<PieceReading> readings =
        readUtf8Pieces(pieces, [&](std::size_t piece, uint32_t, std::u16string_view line) {
          PieceLines& out = lines[piece];
          if (out.lines.capacity() == 0) out.lines.reserve(pieces[piece].size() / 8);
          out.lines.push_back(lineOf(line, out.word));
          return true;
        });
    inPieces = std::all_of(readings.begin(), readings.end(),
                           [](const PieceReading& r) { return r.valid; });
    uint32_t number = 0;
    for (std::size_t p = 0; inPieces && p < pieces.size(); ++p) {
      for (const ListLine& line : lines[p].lines) take(++number, line);
    }
  }
  if (!inPieces) {
    std::u16string word;
    encoding =
        readWordList(bytes, Encoding::Gbk,
                     {.onLine = [&](uint32_t number,
                                    std::u16string_view line) { take(number, lineOf(line, word)); },
                      .onInvalidLine = [&](uint32_t number) { invalidLines.push_back(number); },
                      .onUtf8LineInGbk = [&](uint32_t number) { utf8Lines.push_back(number); }});
  }
  if (!beside.empty()) {
    const auto added = static_cast<uint32_t>(table.addListPairs(std::move(beside)));
    report.listWordsAdded += added;
    report.listWordsBeside += added;
  }

  report.listLinesSkipped = static_cast<uint32_t>(invalidLines.size());
  warnAboutLines(listFile, invalidLines,
                 std::string(" not valid ") + encodingName(encoding) + "; skipped",
                 report.warnings);
  warnAboutLines(listFile, utf8Lines, kUtf8LineInGbk, report.warnings);
  report.listLinesMalformed = static_cast<uint32_t>(malformedLines.size());
  warnAboutLines(
      listFile, malformedLines,
      " not `word [frequency] [tag]` (its second field is not a frequency, or it has more "
      "than three fields); kept whole as one word",
      report.warnings);
}

// Writes the image in full to a fresh temporary beside `file` (dictionary/derived_files.h) and
// syncs it to the disk; `file` itself is not touched. Returns the temporary's name. On failure the
// temporary is removed.
fs::path writeFresh(const fs::path& file, iovec* iov, int count, std::size_t size) {
  removeStalePendingFiles(file);
  PendingFile pending = createPendingFile(file);
  const ssize_t n = transferAll(::writev, pending.fd.get(), iov, count);
  int error = n < 0 ? errno : (static_cast<std::size_t>(n) < size ? ENOSPC : 0);
  if (error == 0 && ::fsync(pending.fd.get()) != 0) error = errno;
  const int closeError = pending.fd.close();
  if (error == 0) error = closeError;
  if (error != 0) {
    ::unlink(pending.path.c_str());
    failSystem(file, "cannot write", error);
  }
  return pending.path;
}

// An earlier build that stopped between its two renames left the pair's m.dat under its pending
// name, where loads find it; move it into place before this build reuses the name. Only a regular
// file there is moved: a link is no image of a build's.
void finishInterruptedPublication(const fs::path& headsFile, const fs::path& nodesFile) {
  struct stat info {};
  if (::lstat(pendingName(headsFile).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  const PairStamp nodes = readPairStamp(nodesFile, kKeyFileSize);
  if (nodes.present() && readPairStamp(headsFile, kBucketFileSize) != nodes &&
      readPairStamp(pendingName(headsFile), kBucketFileSize) == nodes) {
    std::rename(pendingName(headsFile).c_str(), headsFile.c_str());
  }
}

// Makes the renames durable. A file system that cannot sync folders (EINVAL) is no failure.
void syncFolder(const fs::path& dicDir) {
  FileDescriptor fd(::open(dicDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() < 0 || (::fsync(fd.get()) != 0 && errno != EINVAL)) {
    failSystem(dicDir, "cannot sync the folder", errno);
  }
}

}  // namespace

LoadReport loadDictionary(DictionaryTable& table, const std::filesystem::path& dicDir) {
  checkTableShape(table);
  checkFolder(dicDir);
  // A table loaded before keeps nothing of that load: the words beside the chains and the marks of
  // removed words go, and so does its fast lookup (built again last).
  table.extraWords = ExtraWords();
  table.removedNodes.clear();
  table.forgetFastLookup();
  const fs::path headsFile = dicDir / "m.dat";
  const fs::path nodesFile = dicDir / "key.dat";

  PairStamp headsStamp = readHeads(table, headsFile);

  uint8_t unused = 0;
  PairStamp nodesStamp;
  iovec nodes[] = {{&table.keyNodeCount, sizeof table.keyNodeCount},
                   {&unused, 1},
                   {table.keyNodes.data() + 1, kNodeBytes},
                   {nodesStamp.bytes.data(), kPairStampSize}};
  if (loadImage(nodesFile, nodes, 4, kKeyFileSize, "a node table") !=
          kKeyFileSize + kPairStampSize ||
      !nodesStamp.present()) {
    nodesStamp = PairStamp{};
  }

  // A build publishes key.dat first and m.dat after it, so the new pair is in force from the first
  // rename on. Until the second one (for good, when the build failed or was killed in between) its
  // m.dat is under the pending name; and a load that raced the build read the old m.dat before the
  // new key.dat. Either way the m.dat that belongs with this key.dat is one of the two.
  fs::path headsRead = headsFile;
  if (headsStamp != nodesStamp) {
    for (const fs::path& candidate : {pendingName(headsFile), headsFile}) {
      if (!nodesStamp.present()) break;
      try {
        headsStamp = readHeads(table, candidate);
      } catch (const DictionaryError&) {
        continue;
      }
      if (headsStamp == nodesStamp) {
        headsRead = candidate;
        break;
      }
    }
    if (headsStamp != nodesStamp) {
      failDamaged(headsFile, "does not belong with " + nodesFile.filename().string() +
                                 " (the two come from different builds)");
    }
  }

  const uint64_t imagesChecksum = validateTable(table, headsRead, nodesFile);

  LoadReport report;
  report.baseNodeCount = table.keyNodeCount;
  report.frequencies = loadFrequencyFile(table, dicDir, nodesStamp);
  if (report.frequencies == FrequencyLoad::kOtherBuild) {
    report.warnings.push_back((dicDir / "freq.dat").string() +
                              ": made with another m.dat and key.dat, so it is not used and "
                              "tokens are cut by longest match; rebuild the folder with 'tavrin "
                              "build-dic'");
  }
  // What the fast lookup is made from besides the pair: the frequencies as freq.dat gave them (or
  // their absence), dic.txt, and the program that makes it.
  static constexpr char kProgram[] = "tavrin " TAVRIN_VERSION;
  uint64_t inputs = contentHash(kProgram, sizeof kProgram - 1);
  // The images as read, beyond their stamp: a tool that rewrites them in place may leave an old
  // one.
  inputs = contentHash(&imagesChecksum, sizeof imagesChecksum, inputs);
  const auto frequencyState = static_cast<unsigned char>(report.frequencies);
  inputs = contentHash(&frequencyState, 1, inputs);
  if (table.hasFrequencies()) {
    inputs = contentHash(table.frequencies.data() + 1,
                         (table.frequencies.size() - 1) * sizeof(uint32_t), inputs);
    inputs = contentHash(&table.frequencyTotal, sizeof table.frequencyTotal, inputs);
  }
  table.charModel = loadCharModelFile(dicDir);
  insertWordList(table, dicDir / "dic.txt", report, inputs);
  table.weights.build(table);
  // Stored beside the images when it was made for these very files; else built, and stored for
  // the next load where the folder can be written.
  const LookupIdentity identity{nodesStamp, inputs};
  const std::vector<fs::path> stored = readPlaces(dicDir, "lookup.dat");
  if (std::none_of(stored.begin(), stored.end(), [&](const fs::path& file) {
        return LookupImage::load(table, file, identity);
      })) {
    table.buildFastLookup();
    if (const std::optional<fs::path> place = writePlace(dicDir, "lookup.dat")) {
      LookupImage::write(table, *place, identity);
    }
  }
  report.wordStore = {dicDir, nodesStamp, inputs,
                      table.hasFrequencies() ? table.frequencyTotal : 0};
  return report;
}

void writeDictionaryImages(const DictionaryTable& table, const std::filesystem::path& dicDir,
                           const PublishHook& afterStep) {
  checkTableShape(table);
  std::error_code ec;
  fs::create_directories(dicDir, ec);
  if (ec) throw DictionaryError(dicDir.string() + ": cannot create the folder: " + ec.message());
  const fs::path headsFile = dicDir / "m.dat";
  const fs::path nodesFile = dicDir / "key.dat";
  const auto step = [&afterStep](PublishStep s) {
    if (afterStep) afterStep(s);
  };
  finishInterruptedPublication(headsFile, nodesFile);

  // Both images in full first: until key.dat is renamed, a failure leaves the old pair in force.
  PairStamp stamp = makePairStamp(table);
  // const_cast only because iovec has no const form; writev does not modify the memory.
  iovec heads[] = {{const_cast<int32_t*>(table.bucketHeads.data() + 1), kHeadBytes},
                   {stamp.bytes.data(), kPairStampSize}};
  int32_t count = table.keyNodeCount;
  uint8_t unused = 0;
  iovec nodes[] = {{&count, sizeof count},
                   {&unused, 1},
                   {const_cast<KeyNode*>(table.keyNodes.data() + 1), kNodeBytes},
                   {stamp.bytes.data(), kPairStampSize}};
  // Each image goes to a fresh temporary (never a file or link that was there), and m.dat's then
  // to its pending name, replacing whatever is there without following it.
  fs::path freshHeads;
  fs::path freshNodes;
  try {
    freshHeads = writeFresh(headsFile, heads, 2, kBucketFileSize + kPairStampSize);
    freshNodes = writeFresh(nodesFile, nodes, 4, kKeyFileSize + kPairStampSize);
    if (std::rename(freshHeads.c_str(), pendingName(headsFile).c_str()) != 0) {
      failSystem(headsFile, "cannot write", errno);
    }
    freshHeads.clear();
    step(PublishStep::kImagesWritten);
    if (std::rename(freshNodes.c_str(), nodesFile.c_str()) != 0) {
      failSystem(nodesFile, "cannot write", errno);
    }
  } catch (...) {
    std::error_code ignored;
    for (const fs::path& fresh : {freshHeads, freshNodes}) {
      if (!fresh.empty()) fs::remove(fresh, ignored);
    }
    fs::remove(pendingName(headsFile), ignored);
    throw;
  }
  // The new pair is in force; its m.dat stays under the pending name, where loads look for it,
  // until the rename below succeeds.
  step(PublishStep::kKeyFilePublished);
  if (std::rename(pendingName(headsFile).c_str(), headsFile.c_str()) != 0) {
    failSystem(headsFile, "cannot write", errno);
  }
  syncFolder(dicDir);
  step(PublishStep::kPublished);
}

}  // namespace tavrin
