#include "web/html_depth.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace tavrin::web {

namespace {

enum class Kind {
  Nests,    // opens an element that holds what follows, until its end tag
  Void,     // has no content (br, img, ...)
  RawText,  // its content is text up to its end tag (script, style, ...)
  Closes,   // another of its kind, or the next row or cell, closes it (p, li, td, a, ...)
  Foreign,  // svg, math: nests, and <x/> inside it closes itself
};

Kind kindOf(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_AREA:
    case GUMBO_TAG_BASE:
    case GUMBO_TAG_BASEFONT:
    case GUMBO_TAG_BGSOUND:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_FRAME:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_IMAGE:
    case GUMBO_TAG_IMG:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_KEYGEN:
    case GUMBO_TAG_LINK:
    case GUMBO_TAG_MENUITEM:
    case GUMBO_TAG_META:
    case GUMBO_TAG_PARAM:
    case GUMBO_TAG_SOURCE:
    case GUMBO_TAG_TRACK:
    case GUMBO_TAG_WBR:
      return Kind::Void;
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_PLAINTEXT:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_TITLE:
    case GUMBO_TAG_XMP:
      return Kind::RawText;
    case GUMBO_TAG_A:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COLGROUP:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_NOBR:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_P:
    case GUMBO_TAG_RB:
    case GUMBO_TAG_RP:
    case GUMBO_TAG_RT:
    case GUMBO_TAG_RTC:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
      return Kind::Closes;
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
      return Kind::Foreign;
    default:
      return Kind::Nests;
  }
}

bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool endsName(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' || c == '>';
}

// The tag named at html[at] (a letter), its name's end into *end.
GumboTag tagAt(std::string_view html, std::size_t at, std::size_t* end) {
  std::size_t e = at;
  while (e < html.size() && !endsName(html[e])) ++e;
  *end = e;
  char name[16];
  if (e - at >= sizeof name) return GUMBO_TAG_UNKNOWN;
  for (std::size_t k = at; k < e; ++k) {
    const char c = html[k];
    name[k - at] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return gumbo_tagn_enum(name, static_cast<unsigned>(e - at));
}

// The '>' that ends the tag whose attributes begin at `at`, with quoted attribute values
// skipped; html.size() when none does. *selfClosing says whether "/>" ends it.
std::size_t tagEnd(std::string_view html, std::size_t at, bool* selfClosing) {
  *selfClosing = false;
  while (at < html.size()) {
    const char c = html[at];
    if (c == '>') {
      *selfClosing = html[at - 1] == '/';
      return at;
    }
    if (c == '=') {
      ++at;
      while (at < html.size() && (html[at] == ' ' || html[at] == '\t' || html[at] == '\n' ||
                                  html[at] == '\r' || html[at] == '\f')) {
        ++at;
      }
      if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
        const std::size_t close = html.find(html[at], at + 1);
        if (close == std::string_view::npos) return html.size();
        at = close + 1;
      }
      continue;
    }
    ++at;
  }
  return html.size();
}

// Where the raw text of a `name` element that begins at `at` ends: its end tag's '<'.
std::size_t rawTextEnd(std::string_view html, std::size_t at, GumboTag tag) {
  if (tag == GUMBO_TAG_PLAINTEXT) return html.size();
  for (;;) {
    const std::size_t lt = html.find("</", at);
    if (lt == std::string_view::npos) return html.size();
    std::size_t nameEnd = 0;
    if (lt + 2 < html.size() && isAsciiLetter(html[lt + 2]) &&
        tagAt(html, lt + 2, &nameEnd) == tag) {
      return lt;
    }
    at = lt + 2;
  }
}

bool isBlankRun(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
  });
}

}  // namespace

bool flattenDeepNesting(std::string_view html, std::size_t maxDepth, std::string& out) {
  // Each element opened takes a '<': a page with fewer cannot nest deeper.
  if (static_cast<std::size_t>(std::count(html.begin(), html.end(), '<')) <= maxDepth) return false;
  thread_local std::vector<uint16_t> open;  // the open elements' tags, outermost first
  thread_local std::array<uint32_t, GUMBO_TAG_LAST + 1> openOf;  // how many of each tag
  open.clear();
  openOf.fill(0);
  std::size_t foreign = 0;                                             // open svg and math elements
  thread_local std::vector<std::pair<std::size_t, std::size_t>> left;  // the tags left out
  left.clear();
  const auto blank = [&](std::size_t from, std::size_t to) {
    // Tags with only spaces between them are left out together.
    if (!left.empty() && isBlankRun(html.substr(left.back().second, from - left.back().second))) {
      left.back().second = to;
    } else {
      left.emplace_back(from, to);
    }
  };
  std::size_t at = 0;
  while (at < html.size()) {
    const void* hit = std::memchr(html.data() + at, '<', html.size() - at);
    if (hit == nullptr) break;
    const std::size_t lt = static_cast<std::size_t>(static_cast<const char*>(hit) - html.data());
    if (html.substr(lt, 4) == "<!--") {
      const std::size_t close = html.find("-->", lt + 4);
      at = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    const char next = lt + 1 < html.size() ? html[lt + 1] : '\0';
    if (next == '!' || next == '?') {
      const std::size_t close = html.find('>', lt + 2);
      at = close == std::string_view::npos ? html.size() : close + 1;
      continue;
    }
    const bool end = next == '/';
    const std::size_t nameAt = lt + (end ? 2 : 1);
    if (nameAt >= html.size() || !isAsciiLetter(html[nameAt])) {
      at = lt + 1;
      if (end) {  // "</" and no letter: a bogus comment up to '>'
        const std::size_t close = html.find('>', lt + 2);
        at = close == std::string_view::npos ? html.size() : close + 1;
      }
      continue;
    }
    std::size_t nameEnd = 0;
    const GumboTag tag = tagAt(html, nameAt, &nameEnd);
    bool selfClosing = false;
    const std::size_t gt = tagEnd(html, nameEnd, &selfClosing);
    at = gt + 1;
    const Kind kind = kindOf(tag);
    if (end) {
      if (kind == Kind::Void || kind == Kind::RawText || kind == Kind::Closes) continue;
      if (openOf[tag] == 0) continue;  // closes nothing
      // The innermost open element of the name closes, with those inside it; its end tag goes
      // when the element was below the bound.
      for (;;) {
        const auto top = static_cast<GumboTag>(open.back());
        const bool below = open.size() > maxDepth;
        open.pop_back();
        --openOf[top];
        if (kindOf(top) == Kind::Foreign) --foreign;
        if (top == tag) {
          if (below) blank(lt, gt + 1);
          break;
        }
      }
      continue;
    }
    if (kind == Kind::RawText) {
      at = rawTextEnd(html, at, tag);
      continue;
    }
    if (kind == Kind::Void || kind == Kind::Closes) continue;
    if (selfClosing && foreign > 0) continue;
    open.push_back(static_cast<uint16_t>(tag));
    ++openOf[tag];
    if (kind == Kind::Foreign) ++foreign;
    if (open.size() > maxDepth) blank(lt, gt + 1);
  }
  if (left.empty()) return false;
  // Each stretch left out becomes a comment of its length, one token for the parser (spaces
  // would be one each, and each costs a walk of the open elements); one too short for a comment
  // becomes spaces.
  out.assign(html);
  for (const auto& [from, to] : left) {
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(from),
              out.begin() + static_cast<std::ptrdiff_t>(to), ' ');
    if (to - from >= 7) {
      out.replace(from, 4, "<!--");
      out.replace(to - 3, 3, "-->");
    }
  }
  return true;
}

}  // namespace tavrin::web
