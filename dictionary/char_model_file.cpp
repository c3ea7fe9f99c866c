/*
 * Converts the character model between its text form, a CharacterModel in memory and the binary
 * chars.dat. readCharModelText parses line by line and fills a model as it goes;
 * writeCharModelFile flattens a model into a header, an array of codes and an array of rows, and
 * loadCharModelFile reads these back in the same order. Both readers insist on rising characters,
 * which the model's own building methods rely on. A check that fails throws DictionaryError, while
 * an absent chars.dat gives a null model.
 */
#include "dictionary/char_model_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/derived_files.h"
#include "dictionary/regular_file.h"
#include "tavrin/errors.h"

namespace tavrin {

// Header and arrays go to and from the file as raw memory, so the host's byte order has to be the
// file's.
static_assert(std::endian::native == std::endian::little, "chars.dat is little-endian");

namespace {

namespace fs = std::filesystem;

constexpr char kMark[4] = {'T', 'V', 'H', 'M'};
constexpr uint32_t kVersion = 1;
constexpr int kStates = CharacterModel::kStates;

struct Header {
  char mark[4];
  uint32_t version;
  uint32_t count;
  uint32_t reserved;
  double start[kStates];
  double transition[kStates][kStates];
};
// 16 bytes of mark and integers, 32 of start values and 128 of transitions: no padding, so the
// doubles sit at the offsets of the file layout.
static_assert(sizeof(Header) == 176);

[[noreturn]] void failDamaged(const fs::path& file, const std::string& fault) {
  throw DictionaryError(file.string() + ": " + fault +
                        "; copy chars.dat anew from the shipped dictionary folder, or remove it to "
                        "tokenize without the character model");
}

// The code point of a line's first field, which holds exactly one UTF-8 character; -1 otherwise.
long firstCharacter(std::string_view s) {
  // Read as unsigned, since a plain char may be negative from 0x80 up and would then pass the
  // ASCII test below.
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  if (s.size() == 1 && b(0) < 0x80) return b(0);
  if (s.size() == 2 && (b(0) & 0xE0) == 0xC0) return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
  // The bytes E4 B8 80 give 0x4000 | 0x0E00 | 0x00 = U+4E00. A four-byte character matches no case
  // and gives -1.
  if (s.size() == 3 && (b(0) & 0xF0) == 0xE0) {
    return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
  }
  return -1;
}

}  // namespace

CharacterModel readCharModelText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DictionaryError(file.string() + ": cannot open: " + std::strerror(errno));
  CharacterModel model;
  std::string line;
  std::vector<std::string_view> fields;
  long previous = -1;
  int transitions = 0;
  bool started = false;
  for (std::size_t number = 1; std::getline(in, line); ++number) {
    const auto fail = [&](const std::string& fault) {
      throw DictionaryError(file.string() + ": line " + std::to_string(number) + ": " + fault +
                            "; regenerate it with scripts/make-char-model");
    };
    fields.clear();
    // At the last field tab is npos, and substr cuts the overlong count to the line's end. Even an
    // empty line yields one field, so fields[0] exists.
    for (std::size_t from = 0;;) {
      const std::size_t tab = line.find('\t', from);
      fields.emplace_back(std::string_view(line).substr(from, tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    // With fewer than four fields this wraps round, but readValues uses it only after a branch has
    // checked the field count; it is then 1 for start and character lines and 2 for trans lines.
    const std::size_t first = fields.size() - kStates;  // where the four values start
    std::array<double, kStates> values{};
    const auto readValues = [&] {
      for (int s = 0; s < kStates; ++s) {
        const std::string_view f = fields[first + static_cast<std::size_t>(s)];
        if (f == "-") {
          values[static_cast<std::size_t>(s)] = kMissingLogProbability;
          continue;
        }
        double v = 0;
        const auto [end, error] = std::from_chars(f.data(), f.data() + f.size(), v);
        // The whole field must be consumed, so '1.5x' fails; isfinite is needed because from_chars
        // also accepts 'inf' and 'nan'.
        if (error != std::errc() || end != f.data() + f.size() || !std::isfinite(v)) {
          fail("'" + std::string(f) + "' is not a number");
        }
        values[static_cast<std::size_t>(s)] = v;
      }
    };
    // The field count is part of the match: 'trans' followed by only four values has five fields,
    // falls through to the character branch and fails there as more than one character.
    if (fields[0] == "start" && fields.size() == 1 + kStates) {
      readValues();
      for (int s = 0; s < kStates; ++s) model.setStart(s, values[static_cast<std::size_t>(s)]);
      started = true;
    } else if (fields[0] == "trans" && fields.size() == 2 + kStates) {
      // In the order of CharacterModel::State, so the index found is the state's number.
      static constexpr std::string_view kNames[] = {"B", "M", "E", "S"};
      int from = 0;
      while (from < kStates && kNames[from] != fields[1]) ++from;
      if (from == kStates) fail("the state '" + std::string(fields[1]) + "' is not B, M, E or S");
      readValues();
      for (int s = 0; s < kStates; ++s) {
        model.setTransition(from, s, values[static_cast<std::size_t>(s)]);
      }
      ++transitions;
    } else if (fields.size() == 1 + kStates) {
      const long c = firstCharacter(fields[0]);
      if (c < 0) fail("the first field is not one character");
      // Equality fails too, which keeps repeats from addCharacter. Characters outside the model's
      // range are held to the order as well, though they are dropped below.
      if (c <= previous) fail("the characters are not in code point order");
      previous = c;
      readValues();
      if (CharacterModel::covers(static_cast<char16_t>(c)) && c <= 0xFFFF) {
        model.addCharacter(static_cast<char16_t>(c), values);
      }
    } else {
      fail("not 'start', 'trans' or a character with four values");
    }
  }
  // Checked at the end because these lines may stand anywhere in the text; an empty file fails
  // here.
  if (!started || transitions != kStates) {
    throw DictionaryError(file.string() +
                          ": lacks the start line or one of the four 'trans' "
                          "lines; regenerate it with scripts/make-char-model");
  }
  return model;
}

void writeCharModelFile(const CharacterModel& model, const fs::path& file) {
  Header header{};
  std::memcpy(header.mark, kMark, sizeof kMark);
  header.version = kVersion;
  const std::vector<char16_t>& characters = model.characters();
  header.count = static_cast<uint32_t>(characters.size());
  for (int s = 0; s < kStates; ++s) {
    header.start[s] = model.start(s);
    for (int t = 0; t < kStates; ++t) header.transition[s][t] = model.transition(s, t);
  }
  // Widened from 16 to 32 bits for the file. Codes and rows both follow characters(), so the i-th
  // row belongs to the i-th code, which is how the loader pairs them.
  std::vector<uint32_t> codes(characters.begin(), characters.end());
  std::vector<double> rows;
  for (char16_t c : characters) {
    for (double v : model.emissions(c)) rows.push_back(v);
  }
  // A fresh temporary beside it (never a file or link that was there), renamed into place.
  removeStalePendingFiles(file);
  PendingFile pending = createPendingFile(file);
  const int fd = pending.fd.get();
  bool written = writeWhole(fd, &header, sizeof header) &&
                 writeWhole(fd, codes.data(), codes.size() * sizeof(uint32_t)) &&
                 writeWhole(fd, rows.data(), rows.size() * sizeof(double));
  written = pending.fd.close() == 0 && written;
  if (!written) {
    ::unlink(pending.path.c_str());
    throw DictionaryError(file.string() + ": cannot write it");
  }
  if (std::rename(pending.path.c_str(), file.c_str()) != 0) {
    // Kept before unlink, which may overwrite errno.
    const int error = errno;
    ::unlink(pending.path.c_str());
    throw DictionaryError(file.string() + ": cannot write it: " + std::strerror(error));
  }
}

std::shared_ptr<const CharacterModel> loadCharModelFile(const fs::path& dicDir) {
  const fs::path file = dicDir / kCharModelFileName;
  std::error_code ec;
  // symlink_status does not follow links, so a dangling chars.dat link counts as present and goes
  // on to openRegularFile instead of passing for a folder without a model.
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return nullptr;
  OpenedFile opened = openRegularFile(file, "a character model file");
  Header header{};
  if (opened.size < sizeof header || !readExactly(opened.fd.get(), &header, sizeof header, file)) {
    failDamaged(file, std::to_string(opened.size) + " bytes, shorter than its " +
                          std::to_string(sizeof header) + "-byte header");
  }
  if (std::memcmp(header.mark, kMark, sizeof kMark) != 0) {
    failDamaged(file, "does not open with the mark TVHM of a character model");
  }
  if (header.version != kVersion) {
    failDamaged(file, "version " + std::to_string(header.version) + ", where this tavrin reads " +
                          std::to_string(kVersion));
  }
  constexpr std::size_t kPerCharacter = sizeof(uint32_t) + kStates * sizeof(double);
  const std::size_t capacity = CharacterModel::kLast - CharacterModel::kFirst + 1;
  const std::size_t expected = sizeof header + kPerCharacter * header.count;
  // For 2 characters the file must be 176 + 2 * 36 = 248 bytes. The count is also bounded by the
  // 20950 characters of the range, all before the vectors below are sized from it, so a damaged
  // count cannot ask for a huge allocation.
  if (header.count > capacity || opened.size != expected) {
    failDamaged(file, std::to_string(opened.size) + " bytes, where a header and " +
                          std::to_string(header.count) + " characters take " +
                          std::to_string(expected));
  }
  std::vector<uint32_t> codes(header.count);
  std::vector<std::array<double, kStates>> rows(header.count);
  if (!readExactly(opened.fd.get(), codes.data(), codes.size() * sizeof(uint32_t), file) ||
      !readExactly(opened.fd.get(), rows.data(), rows.size() * sizeof rows[0], file)) {
    failDamaged(file, "ends before its " + std::to_string(header.count) + " characters");
  }
  // Finite: neither infinite nor NaN, which is all that the exponent's bits say.
  const auto finite = [](const double* v, std::size_t n) {
    bool all = true;
    for (std::size_t i = 0; i < n; ++i) {
      // All exponent bits set means infinity or NaN: 1.0 masks to 0x3FF0000000000000 and passes,
      // infinity to 0x7FF0000000000000 and fails.
      all &= (std::bit_cast<uint64_t>(v[i]) & 0x7FF0000000000000u) != 0x7FF0000000000000u;
    }
    return all;
  };
  if (!finite(header.start, kStates) || !finite(&header.transition[0][0], kStates * kStates)) {
    failDamaged(file, "a start or transition value is not a finite number");
  }
  auto model = std::make_shared<CharacterModel>();
  for (int s = 0; s < kStates; ++s) {
    model->setStart(s, header.start[s]);
    for (int t = 0; t < kStates; ++t) model->setTransition(s, t, header.transition[s][t]);
  }
  std::vector<char16_t> characters(codes.size());
  uint32_t previous = 0;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const uint32_t c = codes[i];
    // Strictly rising and in range, hence without repeats, as setCharacters demands; the range
    // also makes the cast to char16_t below lossless.
    if (c <= previous || c < CharacterModel::kFirst || c > CharacterModel::kLast) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      failDamaged(file, "character " + std::to_string(i + 1) + " (" + code +
                            ") is out of order or outside U+4E00..U+9FD5");
    }
    if (!finite(rows[i].data(), kStates)) {
      failDamaged(file, "a value of character " + std::to_string(i + 1) + " is not a number");
    }
    previous = c;
    characters[i] = static_cast<char16_t>(c);
  }
  model->setCharacters(std::move(characters), std::move(rows));
  return model;
}

}  // namespace tavrin
