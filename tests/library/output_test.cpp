// The JSON strings of the output writers: every character that JSON needs escaped is, and
// nothing else.
#include "tavrin/output.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

TEST(JsonString, EscapesWhatJsonNeedsAndNothingElse) {
  struct Case {
    std::string text, json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"中国abc", "\"中国abc\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"\n\r\t", "\"\\n\\r\\t\""},
      {std::string("\0\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\x7f", "\"\x7f\""},
      // U+2028 and U+2029 are valid in JSON strings and pass as they are, like any non-ASCII.
      {"\xe2\x80\xa8\xe2\x80\xa9", "\"\xe2\x80\xa8\xe2\x80\xa9\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string out;
    appendJsonString(out, c.text);
    EXPECT_EQ(out, c.json);
  }
}

}  // namespace
}  // namespace tavrin
