/*
 * Tells a real member from a chance 0x1F byte in compressed data by inflating just its first seven
 * bytes. Both gzip scans offer candidates to looksLikeWarcMember() and move on when it refuses
 * one; the search in a plain file compares text only.
 */
#include "warc/gzip_members.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace tavrin::warc {

namespace {

constexpr char kMagic[] = "\x1F\x8B\x08";
constexpr std::string_view kWarcStart = "WARC/1.";

}  // namespace

bool looksLikeWarcMember(std::string_view bytes) {
  // A gzip header takes at least 10 bytes and the trailer 8.
  if (bytes.size() < 18 || std::memcmp(bytes.data(), kMagic, 3) != 0) return false;
  // The flag byte's top three bits are reserved and zero in every real member.
  if ((static_cast<unsigned char>(bytes[3]) & 0xE0) != 0) return false;
  z_stream s{};
  if (inflateInit2(&s, 16 + MAX_WBITS) != Z_OK) return false;
  char out[sizeof("WARC/1.") - 1];
  const std::size_t probe = std::min(bytes.size(), kMemberProbeBytes);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  s.avail_in = static_cast<uInt>(probe);
  s.next_out = reinterpret_cast<Bytef*>(out);
  s.avail_out = sizeof(out);
  int status = Z_OK;
  while (status == Z_OK && s.avail_out != 0 && s.avail_in != 0) status = inflate(&s, Z_NO_FLUSH);
  // Only the output count matters, not the last status: a probe cut off at its limit still passes
  // if it gave all seven bytes.
  const bool made = s.avail_out == 0;
  inflateEnd(&s);
  return made && std::string_view(out, sizeof(out)) == kWarcStart;
}

std::size_t findWarcMember(std::string_view bytes, std::size_t from, std::size_t to) {
  // This bounds where a member may start; the probe itself may read past it.
  to = std::min(to, bytes.size());
  while (from < to) {
    const void* hit = std::memchr(bytes.data() + from, 0x1F, to - from);
    if (hit == nullptr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes.data());
    if (looksLikeWarcMember(bytes.substr(at))) return at;
    from = at + 1;
  }
  return std::string_view::npos;
}

std::size_t lastWarcMember(std::string_view bytes, std::size_t from) {
  from = std::max<std::size_t>(from, 1);
  // The test comes before the decrement, so offsets run from size - 1 down to from itself.
  for (std::size_t at = bytes.size(); at-- > from;) {
    if (bytes[at] == '\x1F' && looksLikeWarcMember(bytes.substr(at))) return at;
  }
  return 0;
}

std::size_t lastWarcRecord(std::string_view bytes, std::size_t from) {
  constexpr std::string_view kBoundary = "\r\n\r\nWARC/1.";
  const std::size_t found = bytes.rfind(kBoundary);
  // Adding 4 steps over the two line ends to the "W". An earlier boundary would lie lower still,
  // so failing here settles it.
  if (found == std::string_view::npos || found + 4 < std::max<std::size_t>(from, 1)) return 0;
  return found + 4;
}

}  // namespace tavrin::warc
