// The fields that name a WARC record in a document's JSON object: the command line and the
// cluster engine write them the same way, so that both give the same bytes.
//
// Ownership: none; appends to the caller's buffer. Thread safety: may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace tavrin::warc {

// Replaces the closing brace of the JSON object that `out` ends with by
// ,"uri":URI,"record":ID}. A URI or id that is not valid UTF-8 has every byte from 0x80 up
// percent-encoded, so that the line stays valid UTF-8 and names the same address.
void closeWithRecordFields(std::string& out, std::string_view uri, std::string_view recordId);

}  // namespace tavrin::warc
