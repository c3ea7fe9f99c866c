/*
 * Judges a payload by its Content-Type alone and sets up the page reader to match; parameters such
 * as charset are ignored in the judging but passed on to the reader.
 */
#include "warc/payload_document.h"

#include "warc/http_response.h"

namespace tavrin::warc {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Without a ';' find() gives npos and the whole value is taken; "text/html; charset=utf-8" gives
// "text/html".
std::string_view mediaType(std::string_view contentType) {
  return trim(contentType.substr(0, contentType.find(';')));
}

}  // namespace

bool holdsText(std::string_view contentType) {
  const std::string_view type = mediaType(contentType);
  // Also true for a value with parameters only, such as "; charset=utf-8".
  if (type.empty()) return true;
  // The length test keeps out a bare "text/" with no subtype.
  if (type.size() > 5 && equalsIgnoringCase(type.substr(0, 5), "text/")) return true;
  for (std::string_view textual :
       {"application/xhtml+xml", "application/xml", "application/json"}) {
    if (equalsIgnoringCase(type, textual)) return true;
  }
  return false;
}

bool holdsHtml(std::string_view contentType) {
  const std::string_view type = mediaType(contentType);
  return equalsIgnoringCase(type, "text/html") || equalsIgnoringCase(type, "application/xhtml+xml");
}

PageOptions payloadPageOptions(std::string_view contentType) {
  PageOptions options;
  options.encoding = "auto";
  options.html = holdsHtml(contentType);
  options.contentType = contentType;
  return options;
}

void readPayload(std::string_view payload, std::string_view contentType, PageText& page) {
  readPage(payload, payloadPageOptions(contentType), page);
}

}  // namespace tavrin::warc
