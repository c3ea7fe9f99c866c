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

namespace {

// Whether the converter's encoding carries no state from one character to the next, so that it may
// be reset between characters.
bool keepsNoState(UConverter* converter) {
  switch (ucnv_getType(converter)) {
    case UCNV_ISO_2022:
    case UCNV_HZ:
    case UCNV_UTF7:
    case UCNV_IMAP_MAILBOX:
    case UCNV_SCSU:
    case UCNV_BOCU1:
    case UCNV_EBCDIC_STATEFUL:
    case UCNV_UTF16:
    case UCNV_UTF32:
    case UCNV_ISCII:
    case UCNV_LMBCS_1:
      return false;
    default:
      return true;
  }
}

}  // namespace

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

  // ICU over the page a slice at a time into UTF-16, with each unit's source offset, and each
  // slice's units on into UTF-8 at once: what the page holds beside its UTF-8 and its two maps is
  // one slice's worth, whatever the page's size. A sequence that a slice's end cuts is given to
  // the next slice whole (the converter is reset, which loses nothing where the encoding keeps no
  // state between characters), so that every offset counts from the call's own source. An
  // encoding with shift states (ISO-2022, HZ, UTF-7, ...) is decoded in one pass.
  const bool stateless = keepsNoState(converter.getAlias());
  const std::size_t sliceBytes = stateless ? std::size_t{1} << 16 : page.size() + 1;
  std::u16string units(std::min(sliceBytes, page.size()) + 64, u'\0');
  std::vector<int32_t> offsets(units.size());
  const char* source = page.data() + skip;
  const char* const end = page.data() + page.size();
  const std::size_t bytes = static_cast<std::size_t>(end - source);
  // Most text has fewer characters than bytes; a page of ASCII has as many.
  out.utf8.reserve(bytes + bytes / 2 + 4);
  out.charUtf8.reserve(bytes / 2 + 1);
  out.charBytes.reserve(bytes / 2 + 1);
  std::size_t held = 0;  // units at the front of `units` kept from the round before
  bool flushed = false;
  while (!flushed) {
    const char* const sliceEnd =
        static_cast<std::size_t>(end - source) > sliceBytes ? source + sliceBytes : end;
    const bool last = sliceEnd == end;
    const std::size_t base = static_cast<std::size_t>(source - page.data());
    UChar* const targetStart = reinterpret_cast<UChar*>(units.data() + held);
    UChar* target = targetStart;
    int32_t* const offsetsStart = offsets.data() + held;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.getAlias(), &target,
                   reinterpret_cast<UChar*>(units.data() + units.size()), &source, sliceEnd,
                   offsetsStart, last, &status);
    const std::size_t made = static_cast<std::size_t>(target - targetStart);
    // Offsets count from this call's source; -1 (a stateful converter's bytes held from a
    // buffer that ran full) takes the unit before's.
    for (std::size_t k = 0; k < made; ++k) {
      const int32_t o = offsetsStart[k];
      offsetsStart[k] = o >= 0
                            ? static_cast<int32_t>(base + static_cast<std::size_t>(o))
                            : (held + k > 0 ? offsets[held + k - 1] : static_cast<int32_t>(skip));
    }
    bool overflow = false;
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      overflow = true;  // more units than room: the rest goes on in the next round
    } else if (U_FAILURE(status)) {
      throw Error("decoding the page as " + encoding + " failed");
    }
    status = U_ZERO_ERROR;
    const int8_t pending = ucnv_toUCountPending(converter.getAlias(), &status);
    if (stateless && pending > 0 && !(last && !overflow)) {
      ucnv_resetToUnicode(converter.getAlias());
      source -= pending;
    }
    flushed = last && !overflow;
    std::size_t written = held + made;

    // UTF-16 to UTF-8, a character at a time, noting where each starts on both sides; a lead
    // surrogate at the slice's end waits for its trail.
    std::size_t k = 0;
    while (k < written) {
      UChar32 c = units[k];
      const uint32_t from = static_cast<uint32_t>(offsets[k]);
      if (U16_IS_SURROGATE_LEAD(c) && k + 1 == written && !flushed) break;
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
    held = written - k;
    if (held > 0) {
      units[0] = units[k];
      offsets[0] = offsets[k];
    }
  }
  out.invalidSequences = bad;
}

}  // namespace tavrin::web
