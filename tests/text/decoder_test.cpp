#include "text/decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/normalise.h"

namespace tavrin {
namespace {

struct Decoded {
  std::u16string units;
  std::vector<uint32_t> offsets;
  std::size_t bad = 0;
  bool operator==(const Decoded&) const = default;
};

Decoded decode(TextDecoder& d, const std::string& bytes, bool byIcu) {
  Decoded r;
  r.units = u"kept";  // decoding appends to what is there
  r.bad = byIcu ? d.decodeAppendByIcu(bytes, r.units, &r.offsets)
                : d.decodeAppend(bytes, r.units, &r.offsets);
  return r;
}

// Pieces of UTF-8 text, well formed and not: the fast path must stop at every bad one and leave it
// to ICU, with the same units, offsets and count of bad sequences as ICU alone.
const std::vector<std::string> kPieces = {
    "a",
    "Zq09",
    "abcdefghijk",         // ASCII, also across the eight-byte blocks
    std::string(1, '\0'),  // NUL is a character
    "\xC3\xA9",            // é, two bytes
    "\xE4\xB8\xAD",
    "\xE6\x96\x87",  // 中文
    "\xEF\xBB\xBF",  // U+FEFF (a byte order mark is kept as a character)
    "\xEF\xBF\xBF",  // U+FFFF
    "\xE0\xA0\x80",
    "\xED\x9F\xBF",  // the lowest three-byte form, the last before surrogates
    "\xEE\x80\x80",  // the first after them
    "\xF0\x90\x80\x80",
    "\xF4\x8F\xBF\xBF",
    "\xF0\xA0\x80\x80",  // four bytes, U+10000..U+10FFFF
    "\x80",
    "\xBF",
    "\xC0\xAF",
    "\xC1\xBF",
    "\xE0\x9F\xBF",  // stray and overlong
    "\xED\xA0\x80",
    "\xED\xBF\xBF",  // encoded surrogates, the first and the last
    "\xF4\x90\x80\x80",
    "\xF5\x80\x80\x80",
    "\xFF",  // past U+10FFFF, never a lead
    "\xE4\xB8",
    "\xF0\x9F\x98",
    "\xC3",  // cut short (also at the end of the text)
};

TEST(TextDecoder, Utf8AgreesWithIcuAloneOnMixedGoodAndBadBytes) {
  TextDecoder decoder(Encoding::Utf8);
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1), length(0, 24);
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    for (std::size_t n = length(random); n > 0; --n) bytes += kPieces[piece(random)];
    ASSERT_EQ(decode(decoder, bytes, false), decode(decoder, bytes, true)) << "round " << round;
  }
}

TEST(TextDecoder, Utf8FastPathCases) {
  TextDecoder decoder(Encoding::Utf8);
  const struct {
    std::string bytes;
    std::u16string units;
    std::vector<uint32_t> offsets;
    std::size_t bad;
  } cases[] = {
      {"", u"", {}, 0},
      {"ab\xE4\xB8\xAD"
       "c",
       u"ab中c",
       {0, 1, 2, 5},
       0},
      {"\xF0\xA0\x80\x80x", u"\U00020000x", {0, 0, 4}, 0},
      {"\xE4\xB8\xAD\x80\xE6\x96\x87", u"中\uFFFD文", {0, 3, 4}, 1},
      {"12345678\xE4\xB8", u"12345678\uFFFD", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1},
  };
  for (const auto& c : cases) {
    std::u16string units;
    std::vector<uint32_t> offsets;
    EXPECT_EQ(decoder.decodeAppend(c.bytes, units, &offsets), c.bad) << c.bytes;
    EXPECT_EQ(units, c.units) << c.bytes;
    EXPECT_EQ(offsets, c.offsets) << c.bytes;
    std::u16string plain;
    EXPECT_EQ(decoder.decodeAppend(c.bytes, plain), c.bad) << c.bytes;
    EXPECT_EQ(plain, c.units) << c.bytes;
  }
}

// A character cut by the end of one of the pieces ICU is fed: the byte offsets after it still point
// at the characters' first bytes. A bad byte at the start sends UTF-8 through ICU too (GBK always
// goes through it).
TEST(TextDecoder, OffsetsStayRightAfterACharacterCutByAPiece) {
  constexpr std::size_t P = TextDecoder::kPieceBytes;
  const struct {
    Encoding encoding;
    std::string tail;        // after the filler: a character, a comma, "x"
    std::u16string decoded;  // the tail decoded
    std::size_t cutAfter;    // bytes of the character before the piece's end
    std::size_t characterBytes, commaBytes;
  } cases[] = {
      {Encoding::Utf8, "\xE4\xB8\xAD\xEF\xBC\x8Cx", u"中，x", 2, 3, 3},
      {Encoding::Utf8, "\xE4\xB8\xAD\xEF\xBC\x8Cx", u"中，x", 1, 3, 3},
      {Encoding::Utf8, "\xF0\xA0\x80\x80\xEF\xBC\x8Cx", u"\U00020000，x", 3, 4, 3},
      {Encoding::Gbk, "\xD6\xD0\xA3\xACx", u"中，x", 1, 2, 2},
  };
  for (const auto& c : cases) {
    for (const bool bad : {false, true}) {
      if (bad && c.encoding == Encoding::Gbk) continue;
      const std::size_t characterAt = P - c.cutAfter;
      std::string bytes = std::string(bad ? "\xFF" : "") + std::string(characterAt - bad, 'a');
      bytes += c.tail;
      TextDecoder decoder(c.encoding);
      std::u16string units;
      std::vector<uint32_t> offsets;
      EXPECT_EQ(decoder.decodeAppend(bytes, units, &offsets), bad ? 1u : 0u);
      ASSERT_EQ(units.size(), characterAt + c.decoded.size());
      EXPECT_EQ(units.substr(characterAt), c.decoded);
      // The character's units (two for a supplementary one), the comma, the x.
      const auto at = static_cast<uint32_t>(characterAt);
      const auto commaAt = static_cast<uint32_t>(characterAt + c.characterBytes);
      std::vector<uint32_t> expected(c.decoded.size() - 2, at);
      expected.push_back(commaAt);
      expected.push_back(commaAt + static_cast<uint32_t>(c.commaBytes));
      const std::vector<uint32_t> last(offsets.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                       offsets.end());
      EXPECT_EQ(last, expected) << encodingName(c.encoding) << " cut after " << c.cutAfter
                                << (bad ? ", bad byte" : "");
    }
  }
}

// With a unit map, every unit is mapped as it is made, by the fast path and by ICU after a bad
// byte alike: the same as decoding and then normalising.
TEST(TextDecoder, MapsEveryUnitItMakes) {
  TextDecoder decoder(Encoding::Utf8);
  for (const std::string bytes :
       {"\xE4\xB8\xAD\xE5\x9C\x8B ABC", "\xE5\x9C\x8B\xFF\xE5\x9C\x8B\xF0\xA0\x80\x80Ｄ"}) {
    std::u16string plain, mapped = u"kept";
    const std::size_t bad = decoder.decodeAppend(bytes, plain);
    EXPECT_EQ(decoder.decodeAppend(bytes, mapped, nullptr, normaliseMap()), bad);
    EXPECT_EQ(mapped, u"kept" + normaliseText(plain)) << bytes;
  }
}

// The decoder says when the units it made are exactly what the bytes say in UTF-8, so that the
// bytes can stand for the units' UTF-8.
TEST(TextDecoder, TellsWhenTheUnitsAreTheBytesAsGiven) {
  const struct {
    Encoding encoding;
    std::string bytes;
    bool mapped, asGiven;
  } cases[] = {
      {Encoding::Utf8, "中文 abc，123", true, true},
      {Encoding::Utf8, "", true, true},
      {Encoding::Utf8, "中國", true, false},  // normalising changes 國
      {Encoding::Utf8, "ABC", true, false},   // and capitals
      {Encoding::Utf8, "中國", false, true},  // without the map nothing changes
      {Encoding::Utf8, "中\xFF文", true, false},
      {Encoding::Utf8, "中\xF0\xA0\x80\x80", true, false},  // a pair becomes "??"
      {Encoding::Gbk, "abc", true, false},
  };
  for (const auto& c : cases) {
    TextDecoder decoder(c.encoding);
    std::u16string units;
    bool asGiven = !c.asGiven;
    decoder.decodeAppend(c.bytes, units, nullptr, c.mapped ? normaliseMap() : nullptr, &asGiven);
    EXPECT_EQ(asGiven, c.asGiven) << c.bytes << (c.mapped ? ", mapped" : "");
  }
}

}  // namespace
}  // namespace tavrin
