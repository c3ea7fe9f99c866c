#include "text/ftoj.h"

#include <array>

namespace tavrin {

namespace {

// What FToJ turns each UTF-16 code unit into, computed during the build (text/code_unit_maps.h):
// the code page check and the character table collapse into one array lookup per code unit.
constexpr std::array<char16_t, 0x10000> kFToJMap = {
#include "ftoj_map.inc"
};

}  // namespace

void FToJInPlace(std::u16string& text) {
  for (char16_t& c : text) c = kFToJMap[c];
}

std::u16string FToJ(std::u16string_view Str) {
  std::u16string out(Str);
  FToJInPlace(out);
  return out;
}

}  // namespace tavrin
