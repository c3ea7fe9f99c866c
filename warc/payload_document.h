// What the segmenter reads for a WARC record's payload: the page reader (tavrin/page.h) over the
// payload's own bytes, with encoding "auto" (a byte order mark, else the charset of the HTTP
// Content-Type, else for HTML the page's meta charset, else ICU's detector) and HTML text
// extracted when the Content-Type says HTML. Token offsets from the PageText are therefore byte
// offsets into the payload, and tags, scripts and styles are not text.
//
// A payload is under warc::kMaxRecordBytes (256 MiB), which readPage takes, so readPayload does
// not throw.
//
// Ownership: the caller owns the PageText (reusing one reuses its memory). Thread safety: may be
// called from any thread, each with its own PageText.
#pragma once

#include <string_view>

#include "tavrin/page.h"

namespace tavrin::warc {

// True for a payload that holds text: text/*, application/xhtml+xml, application/xml and
// application/json, or no Content-Type at all.
bool holdsText(std::string_view contentType);

// True for a payload whose Content-Type is text/html or application/xhtml+xml.
bool holdsHtml(std::string_view contentType);

// The page options for a payload of this Content-Type (viewing it).
PageOptions payloadPageOptions(std::string_view contentType);

// Reads the payload into `page` as payloadPageOptions() says.
void readPayload(std::string_view payload, std::string_view contentType, PageText& page);

}  // namespace tavrin::warc
