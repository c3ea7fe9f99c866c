/*
 * Gathers the evidence of a page's encoding: its byte order mark, its Content-Type value, its meta
 * elements and a guess from the bytes. Each source yields a label, which may be one that ICU does
 * not know; canonicalEncoding() turns a label into the converter name that displayEncoding() and
 * cutsAtLineEnds() take. The sources are not ranked here, so their order is the caller's choice.
 * Calls share nothing that changes, and each ICU converter or detector is opened and closed within
 * one call.
 */
#include "web/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrin::web {

namespace {

// ASCII only and free of the locale, so bytes of multi-byte characters pass unchanged.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Spaces and quotes are stripped in any mix from both ends, so ` "GBK" ` becomes `gbk`, the form
// in which table labels and attribute names are compared.
std::string lowerTrimmed(std::string_view s) {
  while (!s.empty() && (isSpace(s.front()) || s.front() == '"' || s.front() == '\'')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (isSpace(s.back()) || s.back() == '"' || s.back() == '\'')) {
    s.remove_suffix(1);
  }
  std::string out(s);
  for (char& c : out) c = lower(c);
  return out;
}

// Labels that pages and headers give, read as browsers read them. The GB2312 family is read as
// GBK even when a person names it: text said to be GB2312 is written in GBK, its superset.
struct Reading {
  // In lower case, since it is compared with a key from lowerTrimmed().
  const char* label;
  const char* encoding;
  // When set, the reading holds even if canonicalEncoding() is called without asBrowsers.
  bool always = false;
};
// Without asBrowsers, "iso-8859-1" goes to ICU under its own name; with it, the label becomes
// windows-1252. Labels must stay distinct, as the lookup does not stop at the first match.
constexpr std::array kBrowserReadings{
    Reading{"gb2312", "windows-936", true},
    Reading{"gbk", "windows-936"},
    Reading{"x-gbk", "windows-936", true},
    Reading{"csgb2312", "windows-936", true},
    Reading{"chinese", "windows-936", true},
    Reading{"gb_2312-80", "windows-936", true},
    Reading{"iso-ir-58", "windows-936", true},
    Reading{"cp936", "windows-936"},
    Reading{"big5", "Big5-HKSCS"},
    Reading{"cn-big5", "Big5-HKSCS"},
    Reading{"csbig5", "Big5-HKSCS"},
    Reading{"x-x-big5", "Big5-HKSCS"},
    Reading{"iso-8859-1", "windows-1252"},
    Reading{"latin1", "windows-1252"},
    Reading{"us-ascii", "windows-1252"},
    Reading{"ascii", "windows-1252"},
    Reading{"utf8", "UTF-8"},
    Reading{"unicode-1-1-utf-8", "UTF-8"},
};

// Keeps quotes, unlike lowerTrimmed(), because contentTypeCharset() needs them to find where a
// value ends.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// `prefix` must be in lower case: only the characters of `s` are lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (lower(s[i]) != prefix[i]) return false;
  }
  return true;
}

// The value after "charset" (and spaces and "=") in `s`, as the HTML standard extracts it from a
// meta content attribute: quoted, or up to a space or ';'.
std::string_view charsetAfterKeyword(std::string_view s) {
  for (std::size_t at = 0; at + 7 <= s.size(); ++at) {
    if (!startsWithNoCase(s.substr(at), "charset")) continue;
    std::size_t i = at + 7;
    while (i < s.size() && isSpace(s[i])) ++i;
    // A "charset" without "=" does not end the search: in "charset; charset=gbk" the second one
    // gives "gbk".
    if (i >= s.size() || s[i] != '=') continue;
    ++i;
    while (i < s.size() && isSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
      const char quote = s[i];
      const std::size_t close = s.find(quote, i + 1);
      // A quote that is never closed gives no value, whereas contentTypeCharset() takes the rest
      // of the string.
      if (close == std::string_view::npos) return {};
      return s.substr(i + 1, close - i - 1);
    }
    std::size_t j = i;
    while (j < s.size() && !isSpace(s[j]) && s[j] != ';') ++j;
    return s.substr(i, j - i);
  }
  return {};
}

}  // namespace

std::string canonicalEncoding(std::string_view label, bool asBrowsers) {
  const std::string key = lowerTrimmed(label);
  if (key.empty()) return {};
  // Points into `key` or at a literal of the table; both outlive the call to ucnv_open().
  const char* name = key.c_str();
  for (const Reading& r : kBrowserReadings) {
    if ((asBrowsers || r.always) && key == r.label) name = r.encoding;
  }
  // Opening the converter resolves every alias ICU knows, case and punctuation aside.
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &status);
  if (U_FAILURE(status) || converter == nullptr) return {};
  // The name belongs to the converter, so it is copied before the converter is closed.
  std::string found = ucnv_getName(converter, &status);
  ucnv_close(converter);
  return U_FAILURE(status) ? std::string() : found;
}

std::string displayEncoding(const std::string& canonical) {
  if (canonical == "windows-936-2000") return "GBK";
  if (canonical == "ibm-1375_P100-2008") return "Big5-HKSCS";
  if (canonical == "windows-950-2000") return "Big5";
  UErrorCode status = U_ZERO_ERROR;
  for (const char* standard : {"MIME", "IANA"}) {
    // ICU calls return at once when handed a failed status, so a failure under MIME would spoil
    // the IANA lookup without this reset.
    status = U_ZERO_ERROR;
    const char* name = ucnv_getStandardName(canonical.c_str(), standard, &status);
    if (U_SUCCESS(status) && name != nullptr) return name;
  }
  return canonical;
}

std::string_view byteOrderMark(std::string_view bytes, std::size_t* markBytes) {
  const auto opens = [&](std::string_view mark) {
    return bytes.size() >= mark.size() && bytes.substr(0, mark.size()) == mark;
  };
  // The marks are given with their lengths because some contain zero bytes, at which a view made
  // from a plain literal would end.
  struct Mark {
    std::string_view bytes;
    std::string_view label;
  };
  // UTF-32LE before UTF-16LE: its mark begins with UTF-16LE's.
  static const Mark kMarks[] = {
      {{"\xEF\xBB\xBF", 3}, "UTF-8"},        {{"\xFF\xFE\x00\x00", 4}, "UTF-32LE"},
      {{"\x00\x00\xFE\xFF", 4}, "UTF-32BE"}, {{"\xFF\xFE", 2}, "UTF-16LE"},
      {{"\xFE\xFF", 2}, "UTF-16BE"},         {{"\x84\x31\x95\x33", 4}, "GB18030"},
  };
  // The first match wins: FF FE 41 00 fails the four-byte UTF-32LE mark and then matches UTF-16LE,
  // with a length of 2.
  for (const Mark& m : kMarks) {
    if (opens(m.bytes)) {
      *markBytes = m.bytes.size();
      return m.label;
    }
  }
  *markBytes = 0;
  return {};
}

std::string_view contentTypeCharset(std::string_view contentType) {
  // Parameters follow the media type, each after a ';'.
  std::size_t at = contentType.find(';');
  while (at != std::string_view::npos) {
    std::string_view rest = trimmed(contentType.substr(at + 1));
    if (startsWithNoCase(rest, "charset")) {
      std::string_view value = trimmed(rest.substr(7));
      // Requiring "=" here keeps a longer name such as "charsetx" from passing as "charset".
      if (!value.empty() && value.front() == '=') {
        value = trimmed(value.substr(1));
        if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
          const std::size_t close = value.find(value.front(), 1);
          // The closing quote's index counts the opening one, hence the minus 1: in "gbk" with its
          // quotes it is 4, which leaves 3 characters.
          return value.substr(1, close == std::string_view::npos ? value.size() - 1 : close - 1);
        }
        return trimmed(value.substr(0, value.find(';')));
      }
    }
    at = contentType.find(';', at + 1);
  }
  return {};
}

std::string prescanCharset(std::string_view page) {
  page = page.substr(0, std::min<std::size_t>(page.size(), 1024));
  std::size_t i = 0;
  while (i < page.size()) {
    if (page.substr(i, 4) == "<!--") {
      const std::size_t close = page.find("-->", i + 4);
      if (close == std::string_view::npos) return {};
      i = close + 3;
      continue;
    }
    if (page[i] != '<') {
      ++i;
      continue;
    }
    // The character after "meta" must be a space or "/", so that a tag such as <metadata> is not
    // taken for one.
    const bool isMeta = startsWithNoCase(page.substr(i + 1), "meta") && i + 5 < page.size() &&
                        (isSpace(page[i + 5]) || page[i + 5] == '/');
    if (!isMeta) {
      ++i;
      continue;
    }
    // The attributes up to the tag's end: name, optional = and a quoted or bare value.
    i += 5;
    std::string charset, httpEquiv, content;
    while (i < page.size() && page[i] != '>') {
      while (i < page.size() && (isSpace(page[i]) || page[i] == '/')) ++i;
      const std::size_t nameFrom = i;
      while (i < page.size() && !isSpace(page[i]) && page[i] != '=' && page[i] != '>' &&
             page[i] != '/') {
        ++i;
      }
      const std::string name = lowerTrimmed(page.substr(nameFrom, i - nameFrom));
      while (i < page.size() && isSpace(page[i])) ++i;
      std::string_view value;
      if (i < page.size() && page[i] == '=') {
        ++i;
        while (i < page.size() && isSpace(page[i])) ++i;
        if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
          const char quote = page[i];
          const std::size_t close = page.find(quote, i + 1);
          // Without the closing quote in the prescanned bytes, the tag's end cannot be told, so
          // the search is given up.
          if (close == std::string_view::npos) return {};
          value = page.substr(i + 1, close - i - 1);
          i = close + 1;
        } else {
          const std::size_t from = i;
          while (i < page.size() && !isSpace(page[i]) && page[i] != '>') ++i;
          value = page.substr(from, i - from);
        }
      } else if (name.empty()) {
        break;
      }
      if (name == "charset") charset = lowerTrimmed(value);
      if (name == "http-equiv") httpEquiv = lowerTrimmed(value);
      if (name == "content") content = std::string(value);
    }
    if (i >= page.size()) return {};  // the tag runs past the bytes prescanned
    // The charset attribute wins over content, which counts only beside http-equiv="content-type".
    // A meta with neither lets the scan go on to the next one.
    std::string found = charset;
    if (found.empty() && httpEquiv == "content-type") {
      found = lowerTrimmed(charsetAfterKeyword(content));
    }
    if (!found.empty()) {
      if (found.starts_with("utf-16")) return "utf-8";
      return found;
    }
  }
  return {};
}

Detection detectCharset(std::string_view bytes, bool html) {
  Detection result;
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  if (U_FAILURE(status)) return result;
  const std::size_t size = std::min<std::size_t>(bytes.size(), std::size_t{64} << 10);
  // ICU keeps a pointer to the text and does not copy it, so `bytes` must stay valid until the
  // detector is closed. The 64 KiB limit also keeps the size within int32_t.
  ucsdet_setText(detector, bytes.data(), static_cast<int32_t>(size), &status);
  ucsdet_enableInputFilter(detector, html);
  int32_t count = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector, &count, &status);
  // The best match, passing over the EBCDIC code pages for Arabic and Hebrew that the detector
  // offers for short texts of any kind (no web page is written in them).
  for (int32_t i = 0; U_SUCCESS(status) && i < count; ++i) {
    const char* name = ucsdet_getName(matches[i], &status);
    const int32_t confidence = ucsdet_getConfidence(matches[i], &status);
    if (U_FAILURE(status) || name == nullptr) break;
    if (std::strncmp(name, "IBM42", 5) == 0) continue;
    // Copied, since the matches and their names go away with the detector.
    result.label = name;
    result.confidence = confidence;
    break;
  }
  ucsdet_close(detector);
  return result;
}

bool cutsAtLineEnds(const std::string& canonical) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(canonical.c_str(), &status);
  if (U_FAILURE(status)) return false;
  const bool single = ucnv_getMinCharSize(converter) == 1;
  char out[8];
  const UChar ends[] = {u'\n', u'\r'};
  const int32_t n = ucnv_fromUChars(converter, out, sizeof out, ends, 2, &status);
  ucnv_close(converter);
  // UTF-16LE fails by its two-byte minimum and by n, which is 4. The byte comparison also rules
  // out single-byte EBCDIC encodings, where LF has another value.
  return single && U_SUCCESS(status) && n == 2 && out[0] == '\n' && out[1] == '\r';
}

// True for empty input. The cast matters where char is signed: bytes from 0x80 up would be
// negative and pass the comparison.
bool isAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace tavrin::web
