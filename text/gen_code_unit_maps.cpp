// Build-time tool: writes the FToJ and normalise maps (text/code_unit_maps.h) as two include files,
// each a comma-separated list of 65,536 code units, so that the program carries them as constant
// data instead of computing them from ICU at start-up.
// Usage: gen_code_unit_maps FTOJ_OUT NORMALISE_OUT
#include <cstdio>
#include <exception>
#include <fstream>

#include "text/code_unit_maps.h"

namespace {

bool writeMap(const char* path, const tavrin::CodeUnitMap& map) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "// Generated at build time by gen_code_unit_maps from ICU; do not edit.\n";
  for (std::size_t c = 0; c < map.size(); ++c) {
    out << static_cast<unsigned>(map[c]) << (c % 16 == 15 ? ",\n" : ",");
  }
  out.close();
  if (!out) std::fprintf(stderr, "gen_code_unit_maps: cannot write %s\n", path);
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_code_unit_maps FTOJ_OUT NORMALISE_OUT\n");
    return 2;
  }
  try {
    const bool written = writeMap(argv[1], tavrin::computeFToJMap()) &&
                         writeMap(argv[2], tavrin::computeNormaliseMap());
    return written ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_code_unit_maps: %s\n", e.what());
    return 1;
  }
}
