// Decoding a page much longer than the slices the decoder feeds ICU: every character, and where it
// starts in the page's bytes, comes out as when each character is decoded on its own, whichever
// the encoding and wherever a slice's end cuts a character's bytes (or a surrogate pair).
#include "web/page_decoder.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

namespace tavrin::web {
namespace {

// One character encoded alone.
std::string encodeOne(const std::u16string& character, const char* encoding) {
  UErrorCode status = U_ZERO_ERROR;
  char buffer[32];
  const int32_t n = ucnv_convert(encoding, "UTF-16LE", buffer, sizeof buffer,
                                 reinterpret_cast<const char*>(character.data()),
                                 static_cast<int32_t>(character.size() * 2), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << encoding;
  return std::string(buffer, static_cast<std::size_t>(n));
}

std::string utf8Of(const std::u16string& character) {
  std::string out;
  UErrorCode status = U_ZERO_ERROR;
  char buffer[8];
  const int32_t n = ucnv_convert("UTF-8", "UTF-16LE", buffer, sizeof buffer,
                                 reinterpret_cast<const char*>(character.data()),
                                 static_cast<int32_t>(character.size() * 2), &status);
  return std::string(buffer, static_cast<std::size_t>(n));
}

TEST(PageDecoder, ALongPageDecodesAsItsCharactersOneByOne) {
  struct Case {
    const char* encoding;
    std::vector<std::u16string> characters;  // repeated, in turn, to some 300 KB
  };
  const Case cases[] = {
      {"UTF-8", {u"中", u"a", u"😀", u"é", u" "}},
      {"GB18030", {u"中", u"a", u"😀", u"€", u"7"}},
      {"Big5", {u"臺", u"灣", u"a", u"1"}},
      {"UTF-16LE", {u"中", u"a", u"😀"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    std::string page;
    std::string utf8;
    std::vector<uint32_t> starts;
    // Shifted by one character at a time, so that slice ends fall inside characters of every
    // length.
    for (std::size_t k = 0; page.size() < 300000; ++k) {
      const std::u16string& character = c.characters[(k + k / 997) % c.characters.size()];
      starts.push_back(static_cast<uint32_t>(page.size()));
      page += encodeOne(character, c.encoding);
      utf8 += utf8Of(character);
    }
    DecodedPage decoded;
    decodePage(page, 0, c.encoding, decoded);
    EXPECT_EQ(decoded.invalidSequences, 0u);
    EXPECT_TRUE(decoded.utf8 == utf8);
    EXPECT_TRUE(decoded.charBytes == starts);
    for (std::size_t k = 0; k < starts.size() && k < decoded.charBytes.size(); ++k) {
      if (decoded.charBytes[k] != starts[k]) {
        ADD_FAILURE() << "character " << k << " at " << decoded.charBytes[k] << ", not "
                      << starts[k];
        break;
      }
    }
    ASSERT_EQ(decoded.chars(), starts.size());
  }
}

TEST(PageDecoder, ABadSequenceCutByASliceIsOneReplacement) {
  // 65,535 bytes of ASCII, then a GB18030 lead byte and a byte that cannot follow it.
  std::string page(65535, 'a');
  page += "\x81\x20z";
  DecodedPage decoded;
  decodePage(page, 0, "GB18030", decoded);
  EXPECT_EQ(decoded.invalidSequences, 1u);
  EXPECT_EQ(decoded.utf8.substr(65535), "\xEF\xBF\xBD z");
  EXPECT_EQ(decoded.charBytes[65535], 65535u);
}

}  // namespace
}  // namespace tavrin::web
