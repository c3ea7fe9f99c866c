// Fuzzes the command line's JSON string writer with any bytes that are valid UTF-8 (what every
// caller hands it): the result is always one valid JSON string.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tavrin/output.h"
#include "json_check.h"
#include "tavrin/tavrin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // normalise() gives valid UTF-8 for any bytes; the raw bytes are tried too when they are valid.
  std::string out;
  tavrin::appendJsonString(out, tavrin::normalise(bytes));
  if (!tavrin::fuzz::JsonCheck::isOneValue(out)) {
    std::fprintf(stderr, "json_fuzz: not one JSON string: %s\n", out.c_str());
    std::abort();
  }
  if (tavrin::countInvalidSequences(bytes, tavrin::Encoding::Utf8) == 0) {
    out.clear();
    tavrin::appendJsonString(out, bytes);
    if (!tavrin::fuzz::JsonCheck::isOneValue(out)) {
      std::fprintf(stderr, "json_fuzz: not one JSON string: %s\n", out.c_str());
      std::abort();
    }
  }
  return 0;
}
