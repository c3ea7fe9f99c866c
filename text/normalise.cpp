// normaliseText: FToJ, then lower-casing. Both map one code unit to one, so their composition is a
// single 64K table, computed during the build and applied with one lookup per code unit.
#include "text/normalise.h"

#include <array>
#include <string>

namespace tavrin {

namespace {

// Computed during the build (text/code_unit_maps.h).
constexpr std::array<char16_t, 0x10000> kNormaliseMap = {
#include "normalise_map.inc"
};

}  // namespace

const char16_t* normaliseMap() {
  return kNormaliseMap.data();
}

void normaliseInto(std::u16string_view input, std::u16string& out) {
  out.resize(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) out[i] = kNormaliseMap[input[i]];
}

void normaliseInPlace(std::u16string& text) {
  for (char16_t& c : text) c = kNormaliseMap[c];
}

std::u16string normaliseText(std::u16string_view input) {
  std::u16string text;
  normaliseInto(input, text);
  return text;
}

}  // namespace tavrin
