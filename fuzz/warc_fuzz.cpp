// Fuzzes the WARC reader with any bytes, as a plain or a gzip WARC file (the seeds hold both, and
// records with chunked and gzip HTTP bodies). What must hold: reading ends, within the memory
// of the sanitizers' checks; every record given lies at an offset inside the input and is a
// response or resource record; every problem is at an offset inside the input; a range starting
// at the input's last record or member start reads by the same rules, at its own offsets; each
// payload read as a page (its Content-Type's charset, HTML or not) has its text within the
// payload's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tavrin/page.h"
#include "warc/gzip_members.h"
#include "warc/payload_document.h"
#include "warc/warc_reader.h"

namespace {

using namespace tavrin::warc;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "warc_fuzz: %s\n", what);
  std::abort();
}

std::vector<std::string> readPages(std::string_view bytes, std::uint64_t base) {
  std::vector<std::string> pages;
  WarcReader reader(WarcInput::fromBytes(bytes, base), [&](const WarcProblem& p) {
    if (p.offset < base || p.offset > base + bytes.size()) fail("a problem outside the input");
  });
  WarcRecord record;
  while (reader.next(record)) {
    if (record.offset < base || record.offset >= base + bytes.size()) {
      fail("a record outside the input");
    }
    if (record.type != "response" && record.type != "resource") fail("a record of another type");
    pages.emplace_back(record.payload);
    static tavrin::PageText page;
    readPayload(record.payload, record.contentType, page);
    if (!page.text.empty() && page.pageSpan(0, page.text.size()).end > record.payload.size()) {
      fail("a page's text beyond its payload");
    }
  }
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  readPages(bytes, 0);
  const bool gzip = size >= 2 && data[0] == 0x1F && data[1] == 0x8B;
  const std::size_t cut = gzip ? lastWarcMember(bytes) : lastWarcRecord(bytes);
  if (cut != 0) readPages(bytes.substr(cut), cut);
  return 0;
}
