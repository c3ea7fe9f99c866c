#include "web/page_decoder.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>

#include "tavrin/errors.h"
#include "text/counting_converter.h"

namespace tavrin::web {

std::size_t DecodedPage::charAtUtf8(std::size_t at) const {
  const auto it = std::upper_bound(charUtf8.begin(), charUtf8.end(), static_cast<uint32_t>(at));
  return static_cast<std::size_t>(it - charUtf8.begin()) - 1;
}

void decodePage(std::string_view page, std::size_t skip, const std::string& encoding,
                DecodedPage& out) {
  out.utf8.clear();
  out.charUtf8.clear();
  out.charBytes.clear();
  out.pageBytes = page.size();
  out.invalidSequences = 0;

  std::size_t bad = 0;
  const icu::LocalUConverterPointer converter =
      openCountingConverter(encoding.c_str(), encoding, &bad);

  // One pass of ICU over the whole page into UTF-16, with each unit's source offset; the buffer
  // grows when a converter makes more units than bytes (it rarely does).
  std::u16string units;
  std::vector<int32_t> offsets;
  const char* source = page.data() + skip;
  const char* const end = page.data() + page.size();
  std::size_t written = 0;
  std::size_t room = static_cast<std::size_t>(end - source) + 16;
  for (;;) {
    units.resize(written + room);
    offsets.resize(written + room);
    const std::size_t base = static_cast<std::size_t>(source - page.data());
    UChar* const targetStart = reinterpret_cast<UChar*>(units.data() + written);
    UChar* target = targetStart;
    int32_t* const offsetsStart = offsets.data() + written;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.getAlias(), &target,
                   reinterpret_cast<UChar*>(units.data() + units.size()), &source, end,
                   offsetsStart, true, &status);
    const std::size_t made = static_cast<std::size_t>(target - targetStart);
    // Offsets count from this call's source; -1 marks units of bytes held from the call before.
    for (std::size_t k = 0; k < made; ++k) {
      const int32_t o = offsetsStart[k];
      offsetsStart[k] =
          o < 0 ? (written + k > 0 ? offsets[written + k - 1] : static_cast<int32_t>(skip))
                : static_cast<int32_t>(base + static_cast<std::size_t>(o));
    }
    written += made;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      room = std::max<std::size_t>(room, 64);
      continue;
    }
    if (U_FAILURE(status)) throw Error("decoding the page as " + encoding + " failed");
    break;
  }
  out.invalidSequences = bad;

  // UTF-16 to UTF-8, a character at a time, noting where each starts on both sides.
  out.utf8.reserve(written * 2);
  out.charUtf8.reserve(written);
  out.charBytes.reserve(written);
  std::size_t k = 0;
  while (k < written) {
    UChar32 c = units[k];
    const uint32_t from = static_cast<uint32_t>(offsets[k]);
    ++k;
    if (U16_IS_SURROGATE(c)) {
      if (U16_IS_SURROGATE_LEAD(c) && k < written && U16_IS_TRAIL(units[k])) {
        c = U16_GET_SUPPLEMENTARY(c, units[k]);
        ++k;
      } else {
        c = 0xFFFD;
      }
    }
    out.charUtf8.push_back(static_cast<uint32_t>(out.utf8.size()));
    out.charBytes.push_back(from);
    char buffer[4];
    int32_t n = 0;
    U8_APPEND_UNSAFE(buffer, n, c);
    out.utf8.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace tavrin::web
