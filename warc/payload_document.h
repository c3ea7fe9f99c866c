// What the segmenter reads for a WARC record's payload. This is the one place that turns a page's
// bytes and its declared Content-Type into a document: today the payload's own bytes in UTF-8 or
// GBK (the charsets that name GBK or a subset of it read as GBK, every other as UTF-8), so token
// offsets are offsets into the payload. HTML extraction belongs here too.
//
// Ownership: the document views the caller's payload. Thread safety: may be called from any
// thread.
#pragma once

#include <string>
#include <string_view>

#include "tavrin/encoding.h"

namespace tavrin::warc {

struct PayloadDocument {
  std::string_view bytes;  // what to segment; offsets into it are offsets into the payload
  Encoding encoding = Encoding::Utf8;
};

// The charset parameter of a Content-Type value ("text/html; charset=GBK" gives "gbk"), lower
// case, without quotes; "" when there is none.
std::string charsetOf(std::string_view contentType);

// True for a payload that holds text: text/*, application/xhtml+xml, application/xml and
// application/json, or no Content-Type at all.
bool holdsText(std::string_view contentType);

PayloadDocument payloadDocument(std::string_view payload, std::string_view contentType);

}  // namespace tavrin::warc
