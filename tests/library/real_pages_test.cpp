// Real pages (the Debian Reference's appendix in Simplified and Traditional Chinese, copied into
// tests/fixtures/pages): their text is extracted and tokenised, and every token's offsets land on
// the page's own text, never on markup; the same for the traditional page written in Big5.
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <fstream>
#include <sstream>
#include <string>

#include "library_fixtures.h"
#include "tavrin/page.h"
#include "tavrin/tavrin.h"

namespace tavrin {
namespace {

std::string readFixture(const char* name) {
  std::ifstream in(std::string(TAVRIN_FIXTURES) + "/pages/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// `text` (UTF-8) in the ICU encoding `name`; characters it lacks become its substitute.
std::string encodeAs(const std::string& text, const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  std::string out(text.size() * 2 + 16, '\0');
  const int32_t n = ucnv_convert(name, "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                                 text.data(), static_cast<int32_t>(text.size()), &status);
  EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::string decodeFrom(const std::string& bytes, const char* name) {
  return encodeAs(bytes, "UTF-8") == bytes && std::string(name) == "UTF-8" ? bytes : [&] {
    UErrorCode status = U_ZERO_ERROR;
    std::string out(bytes.size() * 3 + 16, '\0');
    const int32_t n = ucnv_convert("UTF-8", name, out.data(), static_cast<int32_t>(out.size()),
                                   bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    out.resize(static_cast<std::size_t>(n));
    return out;
  }();
}

std::size_t codePoints(const std::string& utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

struct RealPageCase {
  const char* name;
  std::string bytes;
  const char* icuName;   // to decode a token's bytes with
  const char* encoding;  // as PageText names it
  const char* title;
};

TEST(RealPages, TokensLandOnThePageText) {
  const std::string cn = readFixture("apa.zh-cn.html");
  const std::string tw = readFixture("apa.zh-tw.html");
  ASSERT_FALSE(cn.empty());
  ASSERT_FALSE(tw.empty());
  // The traditional page in Big5, declaring it.
  std::string twBig5 = encodeAs(tw, "Big5-HKSCS");
  const std::size_t declared = twBig5.find("charset=UTF-8");
  ASSERT_NE(declared, std::string::npos);
  twBig5.replace(declared, 13, "charset=big5");
  // The first line declares UTF-8 as XML does; browsers, and this prescan, read the meta.
  const RealPageCase cases[] = {
      {"zh-cn", cn, "UTF-8", "UTF-8", "附录 A. 附录"},
      {"zh-tw", tw, "UTF-8", "UTF-8", "附錄 A. 附錄"},
      {"zh-tw in big5", twBig5, "Big5-HKSCS", "Big5-HKSCS", "附錄 A. 附錄"},
  };
  Segmenter segmenter(test::fixtureDictionary());
  for (const RealPageCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageOptions options;
    options.html = true;
    const PageText page = readPage(c.bytes, options);
    EXPECT_EQ(page.encoding, c.encoding);
    EXPECT_EQ(page.encodingSource, EncodingSource::DeclaredInPage);
    EXPECT_EQ(page.title, c.title);
    Tokens tokens;
    segmenter.tokenize(page, TokenOptions{TokenMode::Query, false}, tokens);
    std::size_t hanTokens = 0;
    for (const Token& t : tokens) {
      ASSERT_LT(t.start, t.end);
      ASSERT_LE(t.end, c.bytes.size());
      const std::string raw = c.bytes.substr(t.start, t.end - t.start);
      SCOPED_TRACE(std::string(t.text) + " at " + std::to_string(t.start));
      // A token starts and ends on text; inside, it may run across inline tags (中<a>国</a>).
      EXPECT_NE(raw.front(), '<');
      EXPECT_NE(raw.back(), '>');
      if (raw.find('&') != std::string::npos) continue;  // from an entity
      std::string text;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '<') {
          i = raw.find('>', i);
          ASSERT_NE(i, std::string::npos);
        } else {
          text += raw[i];
        }
      }
      const std::string source = decodeFrom(text, c.icuName);
      if (t.kind == TokenKind::Latin || t.kind == TokenKind::Number) {
        // Folded letters of any script: as many characters as the source.
        EXPECT_EQ(codePoints(source), codePoints(std::string(t.text))) << source;
      } else {
        EXPECT_EQ(normalise(source), std::string(t.text));  // simplified as the token is
        ++hanTokens;
      }
    }
    EXPECT_GT(hanTokens, 100u);
  }
}

}  // namespace
}  // namespace tavrin
