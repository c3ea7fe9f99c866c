// An ICU converter to UTF-16 that turns every bad byte sequence into U+FFFD and counts it, as
// every decoder of the project reads its input: documents (text/decoder.h) and pages in any
// encoding (web/page_decoder.h).
//
// Ownership: the caller owns the converter; the counter must outlive it.
// Thread safety: one converter per thread.
#pragma once

#include <unicode/localpointer.h>
#include <unicode/ucnv.h>

#include <cstddef>
#include <string>

namespace tavrin {

// Opens ICU's converter `icuName`, whose conversions to Unicode add one to `*badSequences` for each
// bad or incomplete sequence and write U+FFFD in its place. Throws tavrin::Error ("ICU has no
// converter for <shownName>") when ICU has none.
icu::LocalUConverterPointer openCountingConverter(const char* icuName, const std::string& shownName,
                                                  std::size_t* badSequences);

}  // namespace tavrin
