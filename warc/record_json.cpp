/*
 * Reopens a finished JSON object, appends the fields of the page and its record as text, and
 * closes it again.
 */
#include "warc/record_json.h"

#include "tavrin/encoding.h"
#include "tavrin/output.h"

namespace tavrin::warc {

namespace {

void appendJsonIdentifier(std::string& out, std::string_view id) {
  if (countInvalidSequences(id, Encoding::Utf8) == 0) {
    appendJsonString(out, id);
    return;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // Unsigned, so that bytes from 0x80 up are not negative and both halves index kHex within 0 to
  // 15.
  for (unsigned char c : id) {
    if (c < 0x80) {
      encoded += static_cast<char>(c);
    } else {
      // The byte E9 takes kHex[14] and kHex[9] and becomes %E9.
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  appendJsonString(out, encoded);
}

}  // namespace

void closeWithRecordFields(std::string& out, std::string_view uri, std::string_view recordId,
                           const PageText& page, bool html) {
  // The first added field brings its own comma, so the object must already hold at least one
  // field.
  if (!out.empty() && out.back() == '}') out.pop_back();
  out += ",\"encoding\":";
  appendJsonString(out, page.encoding);
  out += ",\"encoding_source\":\"";
  out += encodingSourceName(page.encodingSource);
  out += "\",\"uri\":";
  appendJsonIdentifier(out, uri);
  out += ",\"record\":";
  appendJsonIdentifier(out, recordId);
  if (html) {
    out += ",\"title\":";
    appendJsonString(out, page.title);
    out += ",\"description\":";
    appendJsonString(out, page.description);
  }
  out += '}';
}

}  // namespace tavrin::warc
