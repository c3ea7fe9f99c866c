// Finding where a gzip member holding a WARC record begins, without inflating what comes before
// it: after a damaged member, and where a large gzip WARC file is cut into ranges of whole
// members for a cluster's workers.
//
// Ownership: none. Thread safety: may be called from any thread.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrin::warc {

// The bytes after a candidate that looksLikeWarcMember() needs to decide, at most: a gzip
// header with its optional fields and the first deflate block's tables come well within it.
inline constexpr std::size_t kMemberProbeBytes = 8192;

// True when `bytes` open with a gzip member whose data inflates to "WARC/1.".
bool looksLikeWarcMember(std::string_view bytes);

// The first offset in [from, to) of `bytes` where such a member begins; npos when none does.
std::size_t findWarcMember(std::string_view bytes, std::size_t from, std::size_t to);

// The last offset at or above `from` (and above 0) where such a member begins, found from the
// end; 0 when none does. A range of a gzip WARC file cut there holds whole members.
std::size_t lastWarcMember(std::string_view bytes, std::size_t from = 1);

// The last offset at or above `from` (and above 0) where a record of a plain WARC file begins:
// a "WARC/1." line after the empty line that ends a record; 0 when none does. A page that
// itself holds an empty line followed by "WARC/1." would be cut there, as no real page does.
std::size_t lastWarcRecord(std::string_view bytes, std::size_t from = 1);

}  // namespace tavrin::warc
