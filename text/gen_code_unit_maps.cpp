// Build-time tool: writes the FToJ and normalise maps (text/code_unit_maps.h) and the token path's
// fold and character maps (text/token_maps.h) as four include files, each a comma-separated list of
// 65,536 entries, so that the program carries them as constant data instead of computing them from
// ICU at start-up.
// Usage: gen_code_unit_maps FTOJ_OUT NORMALISE_OUT TOKEN_FOLD_OUT TOKEN_CHAR_OUT
#include <cstdio>
#include <exception>
#include <fstream>

#include "text/code_unit_maps.h"
#include "text/token_maps.h"

namespace {

template <class Map>
bool writeMap(const char* path, const Map& map) {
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
  if (argc != 5) {
    std::fprintf(
        stderr, "usage: gen_code_unit_maps FTOJ_OUT NORMALISE_OUT TOKEN_FOLD_OUT TOKEN_CHAR_OUT\n");
    return 2;
  }
  try {
    const bool written = writeMap(argv[1], tavrin::computeFToJMap()) &&
                         writeMap(argv[2], tavrin::computeNormaliseMap()) &&
                         writeMap(argv[3], tavrin::computeTokenFoldMap()) &&
                         writeMap(argv[4], tavrin::computeTokenCharMap());
    return written ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_code_unit_maps: %s\n", e.what());
    return 1;
  }
}
