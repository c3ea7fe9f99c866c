// normaliseText: FToJ, then lower-casing. Both map one code unit to
// one, so their composition is a single 64K table, built once from the two functions themselves and
// then applied with one lookup per code unit.
#include "text/normalise.h"

#include <array>
#include <string>

#include "text/ftoj.h"
#include "text/lowercase.h"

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

const NormaliseMap& normaliseMap() {
  static const NormaliseMap map = buildNormaliseMap();
  return map;
}

}  // namespace

void normaliseInto(std::u16string_view input, std::u16string& out) {
  const NormaliseMap& map = normaliseMap();
  out.resize(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) out[i] = map[input[i]];
}

void normaliseInPlace(std::u16string& text) {
  const NormaliseMap& map = normaliseMap();
  for (char16_t& c : text) c = map[c];
}

std::u16string normaliseText(std::u16string_view input) {
  std::u16string text;
  normaliseInto(input, text);
  return text;
}

}  // namespace tavrin
