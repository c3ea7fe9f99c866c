// The fields that name a WARC record in a document's JSON object: the command line and the
// cluster engine write them the same way, so that both give the same bytes.
//
// Ownership: none; appends to the caller's buffer. Thread safety: may be called from any thread.
#pragma once

#include <string>
#include <string_view>

#include "tavrin/page.h"

namespace tavrin::warc {

// Replaces the closing brace of the JSON object that `out` ends with by the fields of the page
// and its record, as --html writes a page's: ,"encoding":NAME,"encoding_source":HOW,"uri":URI,
// "record":ID} and, for an HTML page, "title" and "description" before the brace. A URI or id
// that is not valid UTF-8 has every byte from 0x80 up percent-encoded, so that the line stays
// valid UTF-8 and names the same address.
void closeWithRecordFields(std::string& out, std::string_view uri, std::string_view recordId,
                           const PageText& page, bool html);

}  // namespace tavrin::warc
