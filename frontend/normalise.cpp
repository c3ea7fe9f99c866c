// normaliseText (declared in segment_command.h): FToJ, then lower-casing. Both map one code unit to
// one, so their composition is a single 64K table, built once from the two functions themselves and
// then applied with one lookup per code unit.
#include <array>
#include <string>

#include "frontend/ftoj.h"
#include "frontend/lowercase.h"
#include "frontend/segment_command.h"

namespace tavrin {

namespace {

using NormaliseMap = std::array<char16_t, 0x10000>;

NormaliseMap buildNormaliseMap() {
  std::u16string all(0x10000, u'\0');
  for (std::size_t c = 0; c < all.size(); ++c) all[c] = static_cast<char16_t>(c);
  FToJInPlace(all);
  lowerCaseInPlace(all);
  NormaliseMap map;
  for (std::size_t c = 0; c < all.size(); ++c) map[c] = all[c];
  return map;
}

}  // namespace

std::u16string normaliseText(std::u16string_view input) {
  static const NormaliseMap map = buildNormaliseMap();
  std::u16string text(input);
  for (char16_t& c : text) c = map[c];
  return text;
}

}  // namespace tavrin
