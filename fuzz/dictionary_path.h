// Where the fuzz targets find the shipped dictionary: $TAVRIN_FUZZ_DIC, else the folder the build
// put beside the targets.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace tavrin::fuzz {

inline std::filesystem::path shippedDictionary() {
  if (const char* dir = std::getenv("TAVRIN_FUZZ_DIC")) return dir;
  return TAVRIN_FUZZ_DIC_DIR;
}

}  // namespace tavrin::fuzz
