#include "text/utf8_prefix.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/decoder.h"

namespace tavrin {
namespace {

struct Decoded {
  std::u16string text;
  std::vector<uint32_t> offsets;
  std::size_t bad = 0;
  bool operator==(const Decoded&) const = default;
};

void U_CALLCONV countBad(const void* context, UConverterToUnicodeArgs* args, const char* units,
                         int32_t length, UConverterCallbackReason reason, UErrorCode* err) {
  if (reason <= UCNV_IRREGULAR) ++*static_cast<std::size_t*>(const_cast<void*>(context));
  UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, reason, err);
}

// ICU alone, in one call: what the decoder must give.
Decoded icuDecode(const std::string& bytes) {
  Decoded d;
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("UTF-8", &status);
  ucnv_setToUCallBack(converter, countBad, &d.bad, nullptr, nullptr, &status);
  std::u16string out(bytes.size() + 2, u'\0');
  std::vector<int32_t> offsets(out.size());
  UChar* target = reinterpret_cast<UChar*>(out.data());
  const char* source = bytes.data();
  ucnv_toUnicode(converter, &target, target + out.size(), &source, source + bytes.size(),
                 offsets.data(), true, &status);
  EXPECT_TRUE(U_SUCCESS(status));
  ucnv_close(converter);
  const std::size_t n = target - reinterpret_cast<UChar*>(out.data());
  d.text = out.substr(0, n);
  d.offsets.assign(offsets.begin(), offsets.begin() + n);
  return d;
}

Decoded decoderDecode(TextDecoder& decoder, const std::string& bytes) {
  Decoded d;
  d.text = u"kept";  // decodeAppend appends
  d.bad = decoder.decodeAppend(bytes, d.text, &d.offsets);
  EXPECT_EQ(d.text.substr(0, 4), u"kept");
  d.text.erase(0, 4);
  std::u16string plain;
  EXPECT_EQ(decoder.decodeAppend(bytes, plain), d.bad);  // without offsets, the same text
  EXPECT_EQ(plain, d.text);
  return d;
}

// The hand-decoded prefix and ICU for the rest give what ICU gives for the whole, at every edge of
// well-formedness: each length's first and last valid lead and second byte, overlong forms,
// surrogates, past U+10FFFF, cut-off sequences (also at the very end), stray continuation bytes,
// and ASCII stretches on both sides of the eight-byte step.
TEST(Utf8Prefix, GivesWhatIcuGives) {
  const std::string cases[] = {
      "",
      "plain ascii, longer than eight bytes",
      "中文和English混在一起123",
      "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
      "ab\xc0\x80"
      "cd",  // overlong two-byte
      "ab\xc1\xbf"
      "cd",
      "ab\xe0\x9f\xbf"
      "cd",  // overlong three-byte
      "ab\xed\x9f\xbf\xed\xa0\x80"
      "cd",  // last before the surrogates, then a surrogate
      "ab\xed\xbf\xbf"
      "cd",
      "ab\xf0\x8f\xbf\xbf"
      "cd",  // overlong four-byte
      "ab\xf4\x90\x80\x80"
      "cd",  // past U+10FFFF
      "ab\xf5\x80\x80\x80"
      "cd",
      "\x80\xbf中",  // stray continuations
      "中\xe4\xb8",  // cut off at the end
      "中\xf0\x9f\x98",
      "中\xc3",
      "\xe4\xb8"
      "a中",  // cut off in the middle
      "\xf0\x9f\x98\x80\xf0\x9f"
      "abcdefghij",
      "\xef\xbb\xbf"
      "中文",  // a byte order mark
      std::string("a\0b", 3) + "\xff",
      "1234567\xe4\xb8\xad"
      "12345678\xff"
      "12345678",
  };
  TextDecoder decoder(Encoding::Utf8);
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(decoderDecode(decoder, bytes), icuDecode(bytes));
  }
}

// Random texts made of well-formed characters, bad bytes and pieces of characters.
TEST(Utf8Prefix, GivesWhatIcuGivesOnRandomText) {
  const std::string pieces[] = {"a",
                                "7",
                                " ",
                                "中",
                                "國",
                                "é",
                                "\U00020000",
                                "\U0010FFFF",
                                "\x80",
                                "\xbf",
                                "\xc0",
                                "\xe4\xb8",
                                "\xed\xa0\x80",
                                "\xf0\x9f",
                                "\xf4\x90\x80\x80",
                                "\xff",
                                "\xef\xbb\xbf",
                                "abcdefgh"};
  std::mt19937 random(13);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1), length(0, 40);
  TextDecoder decoder(Encoding::Utf8);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    for (std::size_t k = length(random); k > 0; --k) bytes += pieces[piece(random)];
    SCOPED_TRACE(testing::PrintToString(bytes));
    ASSERT_EQ(decoderDecode(decoder, bytes), icuDecode(bytes));
  }
}

// A character cut by the end of a piece of the input is decoded whole, with a bad byte or not after
// it.
TEST(Utf8Prefix, DecodesACharacterCutByAPiecesEnd) {
  TextDecoder decoder(Encoding::Utf8);
  const std::pair<const char*, std::size_t> cases[] = {
      {"中文", 1}, {"\U00020000", 2}, {"中\xff", 1}, {"\xe4\xb8", 2}};
  for (const auto& [tail, before] : cases) {
    // Compared whole, not printed: the texts are 16 MB.
    const std::string bytes = std::string(TextDecoder::kPieceBytes - before, 'a') + tail;
    EXPECT_TRUE(decoderDecode(decoder, bytes) == icuDecode(bytes))
        << testing::PrintToString(std::string(tail)) << " " << before;
  }
}

// The prefix stops at the first byte that does not start a well-formed character.
TEST(Utf8Prefix, StopsAtTheFirstBadByte) {
  struct Case {
    std::string bytes;
    std::size_t prefixBytes, prefixUnits;
  };
  const Case cases[] = {
      {"abc", 3, 3},
      {"中\xff中", 3, 1},
      {"\U00020000x\x80", 5, 3},
      {"abcdefgh\xe4\xb8", 8, 8},
      {"\xed\xa0\x80", 0, 0},
  };
  for (const Case& c : cases) {
    std::u16string out(c.bytes.size(), u'\0');
    std::vector<uint32_t> offsets(c.bytes.size());
    const Utf8Prefix p = decodeUtf8Prefix(c.bytes, out.data(), offsets.data(), 100);
    EXPECT_EQ(p.bytes, c.prefixBytes) << testing::PrintToString(c.bytes);
    EXPECT_EQ(p.units, c.prefixUnits) << testing::PrintToString(c.bytes);
    if (p.units > 0) {
      EXPECT_EQ(offsets[0], 100u);
    }
  }
}

}  // namespace
}  // namespace tavrin
