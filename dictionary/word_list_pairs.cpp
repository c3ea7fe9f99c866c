#include "dictionary/word_list_pairs.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "dictionary/word_list.h"
#include "dictionary/word_list_pieces.h"
#include "tavrin/encoding.h"
#include "tavrin/errors.h"
#include "text/normalise.h"

namespace tavrin {

namespace {

using ListedPair = DictionaryTable::ListedPair;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The line ends in the bytes plus one: room for every line's pair.
std::size_t linesIn(std::string_view bytes) {
  std::size_t lines = 1;
  const char* const end = bytes.data() + bytes.size();
  // memchr finds the line ends many bytes at a time, where std::count looked at each byte.
  for (const char* p = bytes.data();
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) !=
       nullptr;
       ++p) {
    ++lines;
  }
  return lines;
}

// Appends the pair of the line's word, if it has one; false when the line is not
// `word [frequency] [tag]`. `word` is the caller's buffer, reused from line to line.
bool addLine(std::u16string_view line, std::u16string& word, std::vector<ListedPair>& out) {
  const WordListEntry entry = parseWordListLine(line);
  if (entry.word.empty()) return true;
  if (!entry.wellFormed) return false;
  normaliseInto(entry.word, word);
  const std::u16string_view trimmed = trimSpaces(word);
  if (trimmed.empty()) return true;
  std::optional<uint32_t> frequency;
  if (entry.frequency) {
    frequency = static_cast<uint32_t>(std::min<uint64_t>(*entry.frequency, UINT32_MAX));
  }
  out.push_back({DictionaryTable::pairOf(trimmed), frequency});
  return true;
}

DictionaryError malformedLine(const std::filesystem::path& file, uint64_t line) {
  return DictionaryError(file.string() + ": line " + std::to_string(line) +
                         " is not `word [frequency] [tag]` (its second field is not a "
                         "frequency, or it has more than three fields); no word of the list "
                         "was added");
}

// The list read on this thread, as one piece.
std::vector<ListedPair> inOnePiece(std::string_view bytes, const std::filesystem::path& file,
                                   std::vector<std::string>* warnings) {
  std::vector<ListedPair> listed;
  listed.reserve(linesIn(bytes));
  std::u16string word;
  std::vector<uint32_t> utf8Lines;
  readWordList(bytes, Encoding::Gbk,
               {.onLine =
                    [&](uint32_t number, std::u16string_view line) {
                      if (!addLine(line, word, listed)) throw malformedLine(file, number);
                    },
                .onInvalidLine =
                    [&](uint32_t number) {
                      throw DictionaryError(
                          file.string() + ": line " + std::to_string(number) + " is not valid " +
                          encodingName(detectWordListEncoding(bytes, Encoding::Gbk)) +
                          "; save the list in UTF-8; no word of the list was added");
                    },
                .onUtf8LineInGbk = [&](uint32_t number) { utf8Lines.push_back(number); }});
  if (warnings) warnAboutLines(file, utf8Lines, kUtf8LineInGbk, *warnings);
  return listed;
}

}  // namespace

std::vector<std::vector<ListedPair>> listedPairsOf(std::string_view bytes,
                                                   const std::filesystem::path& file,
                                                   std::size_t pieces,
                                                   std::vector<std::string>* warnings) {
  std::vector<std::vector<ListedPair>> listed(1);
  std::string_view body = bytes;
  if (body.starts_with(kUtf8Mark)) body.remove_prefix(kUtf8Mark.size());
  const std::vector<std::string_view> cut = cutAtLineEnds(body, pieces);
  if (cut.size() <= 1) {
    listed[0] = inOnePiece(bytes, file, warnings);
    return listed;
  }

  // Each piece's pairs, and its buffer for the normalised word, reused from line to line; a cache
  // line each, since every line writes them and the threads would otherwise fight over the lines.
  struct alignas(64) PiecePairs {
    std::vector<ListedPair> listed;
    std::u16string word;
  };
  std::vector<PiecePairs> outputs(cut.size());
  const std::vector<PieceReading> readings =
      readUtf8Pieces(cut, [&](std::size_t piece, uint32_t, std::u16string_view line) {
        PiecePairs& out = outputs[piece];
        if (out.listed.capacity() == 0) out.listed.reserve(linesIn(cut[piece]));
        return addLine(line, out.word, out.listed);
      });
  // A piece that is not UTF-8 makes the whole list GBK, or (with the mark) a list with a bad line:
  // read as one piece, which tells which and names the line.
  if (std::any_of(readings.begin(), readings.end(),
                  [](const PieceReading& r) { return !r.valid; })) {
    listed[0] = inOnePiece(bytes, file, warnings);
    return listed;
  }
  uint64_t linesBefore = 0;
  for (std::size_t p = 0; p < cut.size(); ++p) {
    if (readings[p].stopped) throw malformedLine(file, linesBefore + readings[p].lines);
    linesBefore += readings[p].lines;
  }
  listed.resize(cut.size());
  for (std::size_t p = 0; p < cut.size(); ++p) listed[p] = std::move(outputs[p].listed);
  return listed;
}

}  // namespace tavrin
