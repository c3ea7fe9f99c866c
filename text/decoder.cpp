#include "text/decoder.h"

#include <algorithm>
#include <string>

#include "tavrin/errors.h"
#include "text/counting_converter.h"
#include "text/utf8_prefix.h"

namespace tavrin {

const char* encodingName(Encoding encoding) {
  return encoding == Encoding::Gbk ? "GBK" : "UTF-8";
}

TextDecoder& threadDecoder(Encoding encoding) {
  thread_local TextDecoder utf8(Encoding::Utf8);
  thread_local TextDecoder gbk(Encoding::Gbk);
  return encoding == Encoding::Gbk ? gbk : utf8;
}

std::size_t countInvalidSequences(std::string_view bytes, Encoding encoding) {
  thread_local std::u16string scratch;
  scratch.clear();
  const std::size_t bad = threadDecoder(encoding).decodeAppend(bytes, scratch);
  if (scratch.capacity() > (std::size_t{1} << 20)) std::u16string().swap(scratch);
  return bad;
}

TextDecoder::TextDecoder(Encoding encoding) : encoding_(encoding) {
  converter_ = openCountingConverter(encoding == Encoding::Gbk ? "windows-936" : "UTF-8",
                                     encodingName(encoding), &badSequences_);
}

std::size_t TextDecoder::decodeAppend(std::string_view bytes, std::u16string& out,
                                      std::vector<uint32_t>* byteOffsets, const char16_t* unitMap,
                                      bool* asGiven) {
  if (asGiven) *asGiven = false;
  if (byteOffsets) byteOffsets->clear();
  std::size_t done = 0;
  if (encoding_ == Encoding::Utf8) {
    // Well-formed UTF-8 (nearly all of it) without ICU; ICU takes over at the first bad byte. In
    // pieces like ICU's, so that the buffers grow with what is decoded (Chinese text makes a
    // third as many units as bytes) rather than by the whole input at once.
    std::size_t written = out.size();
    bool changed = false;
    while (done < bytes.size()) {
      const std::size_t pieceEnd = std::min(bytes.size(), done + kPieceBytes);
      const std::size_t piece = pieceEnd - done;
      out.resize(written + piece);
      const std::size_t offsetsBefore = byteOffsets ? byteOffsets->size() : 0;
      if (byteOffsets) byteOffsets->resize(offsetsBefore + piece);
      std::size_t units = 0;
      bool pieceChanged = false;
      const std::size_t took =
          decodeWellFormedUtf8(bytes.substr(done, piece), out.data() + written, &units,
                               byteOffsets ? byteOffsets->data() + offsetsBefore : nullptr,
                               static_cast<uint32_t>(done), unitMap, &pieceChanged);
      changed |= pieceChanged;
      written += units;
      out.resize(written);
      if (byteOffsets) byteOffsets->resize(offsetsBefore + units);
      done += took;
      // Stopped short: at a character the piece's end cut (the next piece starts with it whole),
      // or at a bad byte, which is ICU's.
      const bool cut = took > 0 && pieceEnd < bytes.size() && pieceEnd - done < 4;
      if (took < piece && !cut) break;
    }
    if (done == bytes.size()) {
      if (asGiven) *asGiven = !changed;
      return 0;
    }
  }
  const std::size_t icuFrom = out.size();
  const std::size_t bad = decodeWithIcu(bytes, done, out, byteOffsets);
  if (unitMap) {
    for (std::size_t k = icuFrom; k < out.size(); ++k) out[k] = unitMap[out[k]];
  }
  return bad;
}

std::size_t TextDecoder::decodeWithIcu(std::string_view bytes, std::size_t from,
                                       std::u16string& out, std::vector<uint32_t>* byteOffsets) {
  UConverter* converter = converter_.getAlias();
  ucnv_resetToUnicode(converter);
  badSequences_ = 0;
  const char* const begin = bytes.data();
  const char* source = begin + from;
  const char* const end = begin + bytes.size();
  const std::size_t first = out.size();
  // Offsets already there (of the well-formed start) stay; this call's follow them.
  const std::size_t offsetsFirst = byteOffsets ? byteOffsets->size() : 0;
  std::size_t written = first;
  for (;;) {
    const char* pieceEnd = source + std::min<std::size_t>(kPieceBytes, end - source);
    const bool last = pieceEnd == end;
    // Neither encoding makes more code units than bytes (plus one flushed substitution).
    const std::size_t room = static_cast<std::size_t>(pieceEnd - source) + 2;
    out.resize(written + room);
    int32_t* offsets = nullptr;
    if (byteOffsets) {
      byteOffsets->resize(offsetsFirst + written - first + room);
      offsets = reinterpret_cast<int32_t*>(byteOffsets->data() + offsetsFirst + (written - first));
    }
    const std::size_t pieceBase = static_cast<std::size_t>(source - begin);
    UErrorCode status = U_ZERO_ERROR;
    // Bytes of a character cut off at the end of the previous piece, which ICU holds back.
    const int32_t pending = offsets ? ucnv_toUCountPending(converter, &status) : 0;
    status = U_ZERO_ERROR;
    UChar* const targetStart = reinterpret_cast<UChar*>(out.data() + written);
    UChar* target = targetStart;
    ucnv_toUnicode(converter, &target, reinterpret_cast<UChar*>(out.data() + out.size()), &source,
                   pieceEnd, offsets, last, &status);
    const std::size_t made = static_cast<std::size_t>(target - targetStart);
    if (offsets) {
      // A character cut by the end of the previous piece started `pending` bytes before this
      // piece; ICU holds those bytes back and counts offsets differently by converter: the GBK
      // converter from the start of this call's source, with -1 for the units of the held
      // character, the UTF-8 converter from the start of the held bytes.
      const std::size_t heldFrom = pieceBase - static_cast<std::size_t>(std::max(pending, 0));
      const std::size_t countedFrom = encoding_ == Encoding::Utf8 ? heldFrom : pieceBase;
      for (std::size_t k = 0; k < made; ++k) {
        const int32_t o = offsets[k];
        (*byteOffsets)[offsetsFirst + written - first + k] =
            static_cast<uint32_t>(o < 0 ? heldFrom : countedFrom + static_cast<std::size_t>(o));
      }
    }
    written += made;
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;  // the loop grows the buffer and goes on
    if (U_FAILURE(status)) throw Error("text conversion failed");
    if (last) break;
  }
  out.resize(written);
  if (byteOffsets) byteOffsets->resize(offsetsFirst + written - first);
  return badSequences_;
}

}  // namespace tavrin
