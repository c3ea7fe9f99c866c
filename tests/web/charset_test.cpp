// The pieces of choosing a page's encoding: the charset of a Content-Type value, the page's own
// declaration as the prescan finds it, byte order marks, and labels read as browsers read them.
#include "web/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin::web {
namespace {

// The parameter name matches in any case, spaces and either kind of quotes around the value are
// dropped, and the value keeps its own case. The charsetx row rules out matching by prefix.
TEST(ContentTypeCharset, IsTheCharsetParameter) {
  const struct {
    const char* value;
    const char* charset;
  } cases[] = {
      {"text/html; charset=gbk", "gbk"},
      {"text/html;charset=\"Big5\"", "Big5"},
      {"text/html; Charset = 'utf-8' ; q=1", "utf-8"},
      {"text/html; boundary=x; charset=gb2312", "gb2312"},
      {"text/html", ""},
      {"text/html; charsetx=gbk", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(std::string(contentTypeCharset(c.value)), c.charset);
  }
}

// Unlike the header value, the label comes back in lower case. A content attribute counts only
// beside http-equiv=Content-Type, in either order. A page whose tag reads as plain bytes cannot be
// UTF-16, so utf-16le yields utf-8.
TEST(PrescanCharset, FindsTheDeclarationNearTheStart) {
  // The 1100 spaces push a valid tag beyond the part that is scanned, so its row expects nothing.
  const std::string late = std::string(1100, ' ') + "<meta charset=gbk>";
  const struct {
    std::string page;
    const char* charset;
  } cases[] = {
      {"<meta charset=gbk>", "gbk"},
      {"<META CHARSET='Big5'/>", "big5"},
      {"<meta content=\"text/html; charset=gb2312\" http-equiv=\"Content-Type\">", "gb2312"},
      {"<meta http-equiv=refresh content=\"0; charset=gbk\">", ""},
      {"<meta name=charset content=gbk>", ""},
      {"<!-- <meta charset=big5> --><meta charset=gbk>", "gbk"},
      {"<metadata charset=big5>", ""},
      {"<meta charset=utf-16le>", "utf-8"},
      {"<meta charset=\"gbk", ""},
      {late, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page.substr(0, 60));
    EXPECT_EQ(prescanCharset(c.page), c.charset);
  }
}

// FF FE begins two marks: followed by 00 00 it is UTF-32LE with length 4, followed by 78 00 it is
// UTF-16LE with length 2. The longer mark must therefore win.
TEST(ByteOrderMark, NamesItsEncoding) {
  const struct {
    // Rows holding zero bytes pass an explicit length, since a bare literal would end at the first
    // zero.
    std::string bytes;
    const char* label;
    std::size_t length;
  } cases[] = {
      {"\xEF\xBB\xBFx", "UTF-8", 3},
      {std::string("\xFF\xFE\x00\x00", 4), "UTF-32LE", 4},
      {std::string("\xFF\xFEx\x00", 4), "UTF-16LE", 2},
      {std::string("\x00\x00\xFE\xFF", 4), "UTF-32BE", 4},
      {"\xFE\xFF", "UTF-16BE", 2},
      {"\x84\x31\x95\x33", "GB18030", 4},
      {"\xEF\xBB", "", 0},
      {"abc", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Starting at 99 shows that the length is set to 0 when there is no mark, not left untouched.
    std::size_t length = 99;
    EXPECT_EQ(std::string(byteOrderMark(c.bytes, &length)), c.label);
    EXPECT_EQ(length, c.length);
  }
}

// The flag matters for big5, which becomes Big5-HKSCS only when read as browsers do.
TEST(CanonicalEncoding, ReadsDeclaredLabelsAsBrowsersDo) {
  const struct {
    const char* label;
    bool asBrowsers;
    const char* shown;  // displayEncoding of the canonical name; "" for unknown
  } cases[] = {
      {"gb2312", true, "GBK"},
      {"GB2312", false, "GBK"},
      {"GBK", false, "GBK"},
      {"cp936", false, "GBK"},
      {"big5", true, "Big5-HKSCS"},
      {"big5", false, "Big5"},
      {"Big5-HKSCS", false, "Big5-HKSCS"},
      {"gb18030", false, "GB18030"},
      {"utf8", true, "UTF-8"},
      {"UTF-16LE", false, "UTF-16LE"},
      {"iso-8859-1", true, "windows-1252"},
      {"nonesuch", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string canonical = canonicalEncoding(c.label, c.asBrowsers);
    EXPECT_EQ(canonical.empty() ? std::string() : displayEncoding(canonical), c.shown);
  }
}

}  // namespace
}  // namespace tavrin::web
