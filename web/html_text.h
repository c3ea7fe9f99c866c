// The text of an HTML page, extracted with gumbo (an HTML5 parser) from the page decoded to UTF-8:
// entities decoded; script, style, template, noscript and the like, and comments, give nothing;
// block elements, br, list items and table rows and cells end a line, so that words never run
// across them. The title and the meta description are kept apart. For every character extracted,
// it keeps the characters of the decoded page that it came from: one for a character written as
// itself, the whole entity for one written as an entity (&amp;, &#x4E2D;), CR LF for the LF that
// it becomes.
//
// Ownership: an HtmlText owns its buffers; reusing one reuses their memory.
// Thread safety: one HtmlText per thread; extractHtmlText keeps no state between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "web/page_decoder.h"

namespace tavrin::web {

struct HtmlText {
  std::string text;                // UTF-8
  std::vector<uint32_t> charFrom;  // per character of text: its first character in the page
  std::vector<uint32_t> charTo;    // per character: one past its last (== charFrom: a separator)
  std::string title;               // spaces collapsed, trimmed
  std::string description;
  // The page nested its elements deeper than kMaxHtmlDepth (html_depth.h): the tags below that
  // depth were left out, their text kept as text of the element at the bound.
  bool tooDeep = false;
};

// Extracts the text of `page` (its utf8 must be valid UTF-8) into `out`.
void extractHtmlText(const DecodedPage& page, HtmlText& out);

}  // namespace tavrin::web
