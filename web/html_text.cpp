#include "web/html_text.h"

#include <gumbo.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "web/html_depth.h"

namespace tavrin::web {

namespace {

bool isAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isContinuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t utf8Length(char lead) {
  const auto c = static_cast<unsigned char>(lead);
  return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Elements whose content is no text of the page: scripts, styles, templates, what shows only
// without scripts or frames, embedded documents, and the head (whose title and meta description
// are taken apart).
bool givesNoText(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_HEAD:
      return true;
    default:
      return false;
  }
}

// Elements that stand as blocks (or cells, rows, items) of their own: their text is a line apart.
bool endsALine(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_BODY:
    case GUMBO_TAG_BR:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_CENTER:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_DIR:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FRAMESET:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HGROUP:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_HTML:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_LEGEND:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_LISTING:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_MENU:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_OPTGROUP:
    case GUMBO_TAG_OPTION:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT:
      return true;
    default:
      return false;
  }
}

// What gumbo makes of a named character reference and the letters that follow it, "&name" or
// "&name;", in text: "&amp;" -> "&", "&notit;" -> "¬it;", "&bogus;" -> itself. Kept per thread,
// since a page uses a few names many times.
const std::string& decodedReference(const std::string& reference) {
  thread_local std::unordered_map<std::string, std::string> known;
  const auto found = known.find(reference);
  if (found != known.end()) return found->second;
  if (known.size() > 4096) known.clear();
  std::string decoded = reference;
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  GumboOutput* output = gumbo_parse_with_options(&options, reference.data(), reference.size());
  // document > html > body > text
  std::vector<const GumboNode*> stack{output->root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type == GUMBO_NODE_TEXT) {
      decoded = node->v.text.text;
      break;
    }
    if (node->type == GUMBO_NODE_ELEMENT) {
      const GumboVector& children = node->v.element.children;
      for (unsigned i = children.length; i-- > 0;) {
        stack.push_back(static_cast<const GumboNode*>(children.data[i]));
      }
    }
  }
  gumbo_destroy_output(&options, output);
  return known.emplace(reference, std::move(decoded)).first->second;
}

// Runs of white space, no-break spaces (U+00A0) among them, become one space; none at the ends.
bool isOneCharacter(const char* bytes, std::size_t n) {
  if (n == 0 || n > 4) return false;
  const auto* s = reinterpret_cast<const uint8_t*>(bytes);
  int32_t i = 0;
  UChar32 c;
  U8_NEXT(s, i, static_cast<int32_t>(n), c);
  return c >= 0 && static_cast<std::size_t>(i) == n;
}

std::string collapsedSpaces(std::string_view s) {
  std::string out;
  bool space = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool noBreak = c == '\xC2' && i + 1 < s.size() && s[i + 1] == '\xA0';
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || noBreak) {
      space = true;
      if (noBreak) ++i;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

class Extractor {
 public:
  Extractor(const DecodedPage& page, HtmlText& out) : page_(page), out_(out) {}

  void run(const GumboNode* root) {
    // An explicit stack, not recursion: a page may nest elements deeper than a thread's stack.
    struct Step {
      const GumboNode* node;
      bool leaving;
    };
    std::vector<Step> stack{{root, false}};
    while (!stack.empty()) {
      const Step step = stack.back();
      stack.pop_back();
      const GumboNode* node = step.node;
      if (step.leaving) {
        separate(node->v.element.end_pos.offset);
        continue;
      }
      switch (node->type) {
        case GUMBO_NODE_DOCUMENT:
          pushChildren(stack, node->v.document.children);
          break;
        case GUMBO_NODE_ELEMENT: {
          const GumboTag tag = node->v.element.tag;
          // An SVG title is text of the page; the page's title is HTML's.
          if (tag == GUMBO_TAG_TITLE && node->v.element.tag_namespace == GUMBO_NAMESPACE_HTML) {
            if (out_.title.empty()) out_.title = collapsedSpaces(textOf(node));
            break;
          }
          if (tag == GUMBO_TAG_META) {
            noteMeta(node);
            break;
          }
          if (tag == GUMBO_TAG_HEAD) {
            // Only the title and the meta elements of the head are wanted.
            std::vector<Step> head;
            for (unsigned i = 0; i < node->v.element.children.length; ++i) {
              const auto* child = static_cast<const GumboNode*>(node->v.element.children.data[i]);
              if (child->type == GUMBO_NODE_ELEMENT && (child->v.element.tag == GUMBO_TAG_TITLE ||
                                                        child->v.element.tag == GUMBO_TAG_META)) {
                head.push_back({child, false});
              }
            }
            stack.insert(stack.end(), head.rbegin(), head.rend());
            break;
          }
          if (givesNoText(tag)) break;
          if (endsALine(tag)) {
            separate(node->v.element.start_pos.offset);
            stack.push_back({node, true});
          }
          pushChildren(stack, node->v.element.children);
          break;
        }
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
          // The text of xmp and plaintext is raw: their & is a character, never a reference.
          const GumboNode* parent = node->parent;
          const bool raw = node->type == GUMBO_NODE_CDATA ||
                           (parent != nullptr && parent->type == GUMBO_NODE_ELEMENT &&
                            (parent->v.element.tag == GUMBO_TAG_XMP ||
                             parent->v.element.tag == GUMBO_TAG_PLAINTEXT));
          appendText(node->v.text, raw);
          break;
        }
        default:  // comments, templates
          break;
      }
    }
  }

 private:
  template <class Stack>
  static void pushChildren(Stack& stack, const GumboVector& children) {
    for (unsigned i = children.length; i-- > 0;) {
      stack.push_back({static_cast<const GumboNode*>(children.data[i]), false});
    }
  }

  static std::string textOf(const GumboNode* element) {
    std::string text;
    const GumboVector& children = element->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE) {
        text += child->v.text.text;
      }
    }
    return text;
  }

  void noteMeta(const GumboNode* node) {
    const GumboAttribute* name = gumbo_get_attribute(&node->v.element.attributes, "name");
    if (name == nullptr || !out_.description.empty()) return;
    std::string key = name->value;
    for (char& c : key) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (key != "description") return;
    const GumboAttribute* content = gumbo_get_attribute(&node->v.element.attributes, "content");
    if (content != nullptr) out_.description = collapsedSpaces(content->value);
  }

  // A line end between blocks, once: at the page character where the tag starts.
  void separate(unsigned utf8Offset) {
    if (out_.text.empty() || out_.text.back() == '\n') return;
    const uint32_t at = static_cast<uint32_t>(
        utf8Offset < page_.utf8.size() ? page_.charAtUtf8(utf8Offset) : page_.chars());
    // The line end takes no page character: no token holds it.
    out_.text += '\n';
    out_.charFrom.push_back(at);
    out_.charTo.push_back(at);
  }

  // A character of the text from page characters [from, to); one that could not be traced
  // (to == from) stands for the page character where it was found, so that every token spans
  // some of the page.
  // Bytes that are not one well-formed character (gumbo writes such for a numeric reference
  // beyond U+10FFFF) become U+FFFD.
  void emit(const char* bytes, std::size_t n, uint32_t from, uint32_t to) {
    if (to <= from && page_.chars() > 0) {
      from = std::min<uint32_t>(from, static_cast<uint32_t>(page_.chars() - 1));
      to = from + 1;
    }
    if (isOneCharacter(bytes, n)) {
      out_.text.append(bytes, n);
    } else {
      out_.text += "\xEF\xBF\xBD";
    }
    out_.charFrom.push_back(from);
    out_.charTo.push_back(to);
  }

  // Appends a text node's decoded text, tracing each of its characters back to the node's source
  // (original_text, in the decoded page): the two agree but where the source has a character
  // reference, a CR (CR LF and CR become LF), or a tag that the parser dropped.
  void appendText(const GumboText& node, bool raw) {
    const std::string_view decoded(node.text);
    const std::string& src = page_.utf8;
    std::size_t o = node.start_pos.offset;
    const std::size_t oEnd = std::min(src.size(), o + node.original_text.length);
    if (o >= oEnd || node.original_text.data != src.data() + o) {
      // Text that gumbo made itself: tied to where the node starts.
      const uint32_t at =
          static_cast<uint32_t>(o < src.size() ? page_.charAtUtf8(o) : page_.chars());
      appendUntraced(decoded, at, at);
      return;
    }
    uint32_t ch = static_cast<uint32_t>(page_.charAtUtf8(o));
    std::size_t d = 0;
    // Moves the source on to `to`, counting its characters.
    const auto advance = [&](std::size_t to) {
      for (; o < to; ++o) {
        if (!isContinuation(src[o])) ++ch;
      }
    };
    while (d < decoded.size()) {
      const std::size_t len = utf8Length(decoded[d]);
      if (o >= oEnd) {
        appendUntraced(decoded.substr(d), ch, ch);
        return;
      }
      const char c = src[o];
      if (c == '&' && !raw) {
        const std::size_t taken = matchReference(decoded, d, o, ch, oEnd);
        if (taken != 0) {
          d = taken;
          continue;
        }
      }
      if (c == '\r' && decoded[d] == '\n') {
        const uint32_t from = ch;
        advance(o + 1 < oEnd && src[o + 1] == '\n' ? o + 2 : o + 1);
        emit("\n", 1, from, ch);
        ++d;
        continue;
      }
      if (src.compare(o, len, decoded, d, len) == 0) {
        const uint32_t from = ch;
        advance(o + len);
        emit(decoded.data() + d, len, from, ch);
        d += len;
        continue;
      }
      if (c == '<') {
        // A tag that the parser dropped (a stray end tag): it gives no text.
        const std::size_t close = src.find('>', o);
        advance(close == std::string::npos || close >= oEnd ? oEnd : close + 1);
        continue;
      }
      if (c == '\0' || c == '\r') {
        advance(o + 1);
        continue;
      }
      // Not traced: the character stands where the source is.
      emit(decoded.data() + d, len, ch, ch);
      d += len;
      advance(o + utf8Length(c));
    }
  }

  void appendUntraced(std::string_view text, uint32_t from, uint32_t to) {
    for (std::size_t d = 0; d < text.size();) {
      const std::size_t len = utf8Length(text[d]);
      emit(text.data() + d, std::min(len, text.size() - d), from, to);
      d += len;
    }
  }

  // At a '&' of the source (o) and decoded[d]: when a character reference starts there, emits
  // what it decodes to (tied to the whole reference) and the letters after it that the same
  // lookup covered, and returns the decoded position after them; else 0.
  std::size_t matchReference(std::string_view decoded, std::size_t d, std::size_t& o, uint32_t& ch,
                             std::size_t oEnd) {
    const std::string& src = page_.utf8;
    const uint32_t from = ch;
    std::size_t i = o + 1;
    if (i < oEnd && src[i] == '#') {
      ++i;
      const bool hex = i < oEnd && (src[i] == 'x' || src[i] == 'X');
      if (hex) ++i;
      const std::size_t digitsFrom = i;
      while (i < oEnd && (hex ? isHexDigit(src[i]) : isDigit(src[i]))) ++i;
      if (i == digitsFrom) return 0;
      // Beyond U+10FFFF (a number of more than six hex or seven decimal digits, leading zeros
      // aside, is): U+FFFD, though gumbo writes the low bits instead, in up to four bytes.
      std::size_t digits = i - digitsFrom;
      for (std::size_t k = digitsFrom; k < i && src[k] == '0'; ++k) --digits;
      uint64_t value = 0;
      for (std::size_t k = digitsFrom; k < i && digits <= 8; ++k) {
        const char h = src[k];
        value = value * (hex ? 16 : 10) +
                static_cast<uint64_t>(isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
      }
      const bool beyond = digits > 8 || value > 0x10FFFF;
      if (i < oEnd && src[i] == ';') ++i;
      // Always one character, U+FFFD for a number that is none.
      std::size_t len = utf8Length(decoded[d]);
      if (beyond) {
        // Where the decoded text takes up the source again after gumbo's bytes.
        len = 1;
        while (len < 4 && d + len < decoded.size() && i < oEnd && decoded[d + len] != src[i]) ++len;
        emit("\xEF\xBF\xBD", 3, from, from + static_cast<uint32_t>(i - o));
        ch += static_cast<uint32_t>(i - o);
        o = i;
        return d + len;
      }
      emit(decoded.data() + d, len, from, from + static_cast<uint32_t>(i - o));
      ch += static_cast<uint32_t>(i - o);
      o = i;
      return d + len;
    }
    while (i < oEnd && i - o <= 40 && isAsciiAlnum(src[i])) ++i;
    if (i == o + 1) return 0;
    if (i < oEnd && src[i] == ';') ++i;
    const std::string reference = src.substr(o, i - o);
    const std::string& result = decodedReference(reference);
    if (result == reference || decoded.compare(d, result.size(), result) != 0) return 0;
    // The letters after the reference are the same on both sides: the longest common end,
    // leaving at least one decoded character and "&x" of the reference.
    std::size_t same = 0;
    while (same + 1 < result.size() && same + 2 < reference.size() &&
           result[result.size() - 1 - same] == reference[reference.size() - 1 - same]) {
      ++same;
    }
    // Not inside a character of the decoded part.
    while (same > 0 && isContinuation(result[result.size() - same])) --same;
    const std::size_t referenceBytes = reference.size() - same;
    const std::size_t producedBytes = result.size() - same;
    const uint32_t to = from + static_cast<uint32_t>(referenceBytes);  // ASCII: a byte a character
    for (std::size_t k = 0; k < producedBytes;) {
      const std::size_t len = utf8Length(result[k]);
      emit(result.data() + k, len, from, to);
      k += len;
    }
    for (std::size_t k = 0; k < same; ++k) {
      emit(reference.data() + referenceBytes + k, 1, to + static_cast<uint32_t>(k),
           to + static_cast<uint32_t>(k) + 1);
    }
    ch += static_cast<uint32_t>(i - o);
    o = i;
    return d + result.size();
  }

  const DecodedPage& page_;
  HtmlText& out_;
};

}  // namespace

void extractHtmlText(const DecodedPage& page, HtmlText& out) {
  out.text.clear();
  out.charFrom.clear();
  out.charTo.clear();
  out.title.clear();
  out.description.clear();
  out.tooDeep = false;
  // A page nested too deeply for gumbo's tree builder is read with the tags below the bound
  // left out: a copy of the page, for the extractor traces text to the bytes gumbo read.
  thread_local std::string flattened;
  thread_local DecodedPage flattenedPage;
  const DecodedPage* read = &page;
  if (flattenDeepNesting(page.utf8, kMaxHtmlDepth, flattened)) {
    flattenedPage.utf8.swap(flattened);
    flattenedPage.charUtf8 = page.charUtf8;
    flattenedPage.charBytes = page.charBytes;
    flattenedPage.pageBytes = page.pageBytes;
    flattenedPage.invalidSequences = page.invalidSequences;
    read = &flattenedPage;
    out.tooDeep = true;
  }
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // the parse errors are not wanted; recording them costs memory
  GumboOutput* output = gumbo_parse_with_options(&options, read->utf8.data(), read->utf8.size());
  Extractor(*read, out).run(output->document);
  gumbo_destroy_output(&options, output);
  if (!out.text.empty() && out.text.back() == '\n') {
    out.text.pop_back();
    out.charFrom.pop_back();
    out.charTo.pop_back();
  }
}

}  // namespace tavrin::web
